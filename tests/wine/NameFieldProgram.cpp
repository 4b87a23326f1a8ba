// The editor's name field on Windows: the system's EDIT control of the toolkit's window, fed
// the WM_CHAR and WM_PASTE messages a keyboard and the clipboard send (Unicode characters,
// whatever keyboard map the display has). Checks that the committed name holds the bytes of
// the ANSI code page and that a character the code page lacks is refused, visibly. Prints
// "PASS" or the failures to the file named by its first argument.
#include "platform/window.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

int failures = 0;
FILE* resultFile = stdout;

void check(bool ok, const std::string& what)
{
    if (ok)
        return;
    ++failures;
    std::fprintf(resultFile, "FAIL %s\n", what.c_str());
    std::fflush(resultFile);
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, " %02x", c);
        out += digits;
    }
    return out;
}

struct NoInput : guiPlatform::WindowHandler {
    void windowPaint() override { }
    void windowMouseDown(int, int, int) override { }
    bool windowWheel(int, int, float, int) override { return false; }
    bool windowKeyDown(const guiPlatform::KeyPress&) override { return false; }
};

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void setClipboard(const std::wstring& text, HWND owner)
{
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

constexpr COLORREF kTextColor = RGB(76, 76, 72);

struct Case {
    const char* what;
    std::wstring typed;  // WM_CHAR, one per UTF-16 unit
    std::wstring pasted;  // then WM_PASTE of this clipboard text (when not empty)
    std::string committed;  // the name's bytes in Windows-1252
    bool refusedAtTheEnd;  // the field shows its text in red after the last input
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        resultFile = std::fopen(argv[1], "w");
    if (!resultFile)
        return 1;
    check(GetACP() == 1252, "this test expects the ANSI code page 1252, not " + std::to_string(GetACP()));
    HWND host = CreateWindowExA(0, "STATIC", "name field host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 340,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    NoInput handler;
    std::unique_ptr<guiPlatform::Window> window = guiPlatform::createWindow(host, 400, 300, &handler);
    check(window != nullptr, "no toolkit window");
    if (!window)
        return 1;
    const auto frame = static_cast<HWND>(window->nativeHandle());
    const Case cases[] = {
        {"accented letters", L"Caf\u00e9 \u00dc \u20ac", L"", "Caf\xe9 \xdc \x80", false},
        {"Greek Omega refused", L"A\u03a9", L"", "A", true},
        {"the next key taken", L"A\u03a9B", L"", "AB", false},
        {"a character beyond the BMP refused", L"A\U0001F3B5B", L"", "AB", false},
        {"Backspace still edits", L"AB\bC", L"", "AC", false},
        {"a paste of the code page's letters", L"x", L"\u0153uvre \u2013 \u00e0", "x\x9cuvre \x96 \xe0", false},
        {"a paste with Greek refused", L"x", L"\u03b1\u03b2", "x", true},
    };
    for (const Case& c : cases) {
        guiPlatform::TextEditRequest request;
        request.left = 10;
        request.top = 10;
        request.right = 200;
        request.bottom = 30;
        request.textColor = 0x4c4c48;
        request.text = "old";
        bool finished = false;
        std::string result;
        window->beginTextEdit(request, [&](bool committed, const std::string& text) {
            finished = committed;
            result = text;
        });
        HWND edit = FindWindowExA(frame, nullptr, "EDIT", nullptr);
        check(edit != nullptr, std::string(c.what) + ": no EDIT control");
        if (!edit)
            continue;
        for (wchar_t unit : c.typed) {
            SendMessageW(edit, WM_CHAR, unit, 1);
            pumpMessages();
        }
        if (!c.pasted.empty()) {
            setClipboard(c.pasted, frame);
            SendMessageW(edit, WM_PASTE, 0, 0);
            pumpMessages();
        }
        HDC dc = GetDC(edit);
        SendMessageW(frame, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit));
        const COLORREF shown = GetTextColor(dc);
        ReleaseDC(edit, dc);
        check((shown != kTextColor) == c.refusedAtTheEnd,
              std::string(c.what) + (c.refusedAtTheEnd ? ": the refusal does not show" : ": the text shows refused"));
        window->endTextEdit();
        check(finished, std::string(c.what) + ": not committed");
        check(result == c.committed,
              std::string(c.what) + ": committed" + hex(result) + " instead of" + hex(c.committed));
    }
    window.reset();
    DestroyWindow(host);
    if (failures == 0)
        std::fprintf(resultFile, "PASS\n");
    std::fclose(resultFile);
    return failures;
}
