// Win32 window layer of the GUI toolkit: a child window of the host's window that shows
// the toolkit's picture with a DIB blit, forwards mouse, wheel and keys, and offers the
// system's EDIT control and pop-up menus. Input state for modal mouse loops is read with
// GetAsyncKeyState / GetCursorPos; bitmaps come from this module's own resources.
#include "platform/window.h"

#include "platform/module.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include <string>

namespace {

// Ties one Win32Window object to one child window through GWLP_USERDATA: windowProc finds the
// object there and handle() turns messages into calls of the WindowHandler. A paint message first
// calls the handler, then copies the pixels last given to setImage. A text edit runs in an EDIT
// field whose procedure is replaced by editProc; that posts the end of the edit or a refused
// character to the parent window, which closes the field and reports through the callback given to
// beginTextEdit. The free functions at the end create windows and read screen, mouse and resource
// data without a window object.
constexpr char kWindowClassName[] = "ZRKmossKeelFrameQZMK";
constexpr wchar_t kEditOldProcPropertyW[] = L"ZRKmossKeelEditProc";
constexpr UINT kEditDoneMessage = WM_APP + 0x51;
// To the field's parent: wParam 1 when the field refused a character, 0 when it took one.
constexpr UINT kEditRefusedMessage = WM_APP + 0x52;
constexpr COLORREF kRefusedTextColor = RGB(200, 30, 30);
constexpr int kEditControlId = 1001;

// The module that holds this code: the plug-in DLL (or a test program linked statically).
HMODULE ownModule()
{
    if (hInstance)
        return static_cast<HMODULE>(hInstance);
    // Without a stored handle, the module is found from the address of this function. The
    // reference count stays unchanged, so nobody has to free the handle.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ownModule), &module);
    return module;
}

int modifierFlags(bool async)
{
    // GetAsyncKeyState tells the state at this moment, which a loop that polls the mouse needs;
    // GetKeyState tells it as of the message being handled. Both set the top bit (0x8000) while
    // the key is down.
    auto down = [async](int key) { return ((async ? GetAsyncKeyState(key) : GetKeyState(key)) & 0x8000) != 0; };
    int flags = 0;
    if (down(VK_SHIFT))
        flags |= guiPlatform::kShiftKey;
    if (down(VK_CONTROL))
        flags |= guiPlatform::kControlKey;
    if (down(VK_MENU))
        flags |= guiPlatform::kAltKey;
    return flags;
}

int virtualKeyFor(WPARAM vk)
{
    // One row per key the toolkit knows: Win32 virtual key, the toolkit's key.
    static const struct {
        WPARAM win;
        int code;
    } kKeys[] = {
        {VK_BACK, guiPlatform::kKeyBack},     {VK_TAB, guiPlatform::kKeyTab},
        {VK_RETURN, guiPlatform::kKeyReturn}, {VK_ESCAPE, guiPlatform::kKeyEscape},
        {VK_SPACE, guiPlatform::kKeySpace},   {VK_END, guiPlatform::kKeyEnd},
        {VK_HOME, guiPlatform::kKeyHome},     {VK_LEFT, guiPlatform::kKeyLeft},
        {VK_UP, guiPlatform::kKeyUp},         {VK_RIGHT, guiPlatform::kKeyRight},
        {VK_DOWN, guiPlatform::kKeyDown},     {VK_PRIOR, guiPlatform::kKeyPageUp},
        {VK_NEXT, guiPlatform::kKeyPageDown}, {VK_DELETE, guiPlatform::kKeyDelete},
        {VK_F10, guiPlatform::kKeyF10},
    };
    for (const auto& k : kKeys)
        if (k.win == vk)
            return k.code;
    // 0 means no special key. The WM_KEYDOWN handler still passes such a key on with its
    // character.
    return 0;
}

class Win32Window;

// Names are bytes of the system's 8-bit code page (the ANSI code page, GetACP). The field is a
// Unicode control, so that it shows every character of that code page whatever the thread's
// input language; these convert its text and tell which characters the code page holds.
bool codePageHolds(const wchar_t* text, int length)
{
    // WideCharToMultiByte fails for a length of 0, which would make an empty text look foreign.
    if (length == 0)
        return true;
    // The call only measures, but it also reports whether a default character had to stand in.
    // WC_NO_BEST_FIT_CHARS matters: without it a letter such as U+0100 could pass as a plain A and
    // change the name silently.
    BOOL usedDefault = FALSE;
    const int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, nullptr, &usedDefault);
    return bytes > 0 && !usedDefault;
}

std::wstring wideFromCodePage(const std::string& text)
{
    // Converts in two calls: the first measures, the second fills a string of that size. The
    // length is passed explicitly, so no terminator is counted; empty text skips both calls
    // because a length of 0 is an error to them.
    const int length = static_cast<int>(text.size());
    const int units = length > 0 ? MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0) : 0;
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, &wide[0], units);
    return wide;
}

std::string codePageFromWide(const std::wstring& wide)
{
    const int length = static_cast<int>(wide.size());
    const int bytes = length > 0 ? WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                                       nullptr, nullptr)
                                 : 0;
    std::string text(static_cast<size_t>(bytes), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, &text[0], bytes, nullptr, nullptr);
    return text;
}

// Whether the clipboard's text holds a character the code page cannot (a paste to refuse).
bool clipboardHasForeignCharacters(HWND owner)
{
    // A clipboard that cannot be opened or holds no text counts as not foreign, so the paste goes
    // on to the field's own procedure.
    if (!OpenClipboard(owner))
        return false;
    bool foreign = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            foreign = !codePageHolds(text, static_cast<int>(wcslen(text)));
            GlobalUnlock(data);
        }
    }
    // Has to be closed before the field handles WM_PASTE, since the field opens the clipboard
    // itself.
    CloseClipboard();
    return foreign;
}

// Posts instead of sending, so the parent changes the colour after the field has finished with the
// current message.
void refuseInput(HWND edit)
{
    MessageBeep(MB_OK);
    PostMessageA(GetParent(edit), kEditRefusedMessage, 1, 0);
}

// Stands in front of the EDIT control's own procedure, which beginTextEdit stored as a window
// property. Cases that return 0 keep the message from the control; the others fall through to the
// old procedure.
LRESULT CALLBACK editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC old = reinterpret_cast<WNDPROC>(GetPropW(edit, kEditOldProcPropertyW));
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            // Posted, not sent: finishing the edit destroys this field, which must not happen
            // while its procedure is still running. Enter commits (1), Escape cancels (0).
            PostMessageA(GetParent(edit), kEditDoneMessage, wParam == VK_RETURN ? 1 : 0, 0);
            return 0;
        }
        break;
    case WM_CHAR: {
        if (wParam == '\r' || wParam == 27)
            return 0;  // no beep
        if (wParam < 0x20)
            break;  // editing keys (Backspace, Ctrl+A and the like)
        const wchar_t character = static_cast<wchar_t>(wParam);
        // A character the code page lacks (half of a surrogate pair among them) is refused, the
        // field keeps its text and shows it in red until the next key it takes.
        if (!codePageHolds(&character, 1)) {
            refuseInput(edit);
            return 0;
        }
        PostMessageA(GetParent(edit), kEditRefusedMessage, 0, 0);
        break;
    }
    case WM_PASTE:
        // One foreign character refuses the whole paste, so the field never takes part of it.
        if (clipboardHasForeignCharacters(edit)) {
            refuseInput(edit);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        // Leaving the field commits its text, as Enter does. If the edit has ended by the time
        // this message is read, finishEdit finds no field and does nothing.
        PostMessageA(GetParent(edit), kEditDoneMessage, 1, 0);
        break;
    default:
        break;
    }
    return old ? CallWindowProcW(old, edit, message, wParam, lParam) : DefWindowProcW(edit, message, wParam, lParam);
}

// Owns the child window and, while an edit runs, the field with its font and brush. The handler is
// a plain pointer used by nearly every input and paint message, so it has to outlive the window.
class Win32Window : public guiPlatform::Window {
public:
    Win32Window(HWND parent, int width, int height, guiPlatform::WindowHandler* handler) : handler(handler)
    {
        registerClass();
        // Passing this as the creation parameter lets windowProc store the object at WM_NCCREATE.
        // If creation fails the handle is null, which valid() reports to createWindow.
        hwnd = CreateWindowExA(0, kWindowClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                               parent, nullptr, ownModule(), this);
    }

    ~Win32Window() override
    {
        // A running edit is cancelled first, so its callback still runs, with false and an empty
        // text. The object pointer is then cleared before DestroyWindow, so the messages of the
        // destruction get default handling instead of reaching a half-destroyed object.
        cancelEdit();
        if (hwnd) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
    }

    bool valid() const { return hwnd != nullptr; }
    void* nativeHandle() override { return hwnd; }

    // Keeps the pointer without copying the pixels: they must stay valid until the next setImage
    // or resize. The stride s counts pixels, not bytes, because blit uses it as the bitmap's
    // width.
    void setImage(const uint32_t* p, int w, int h, int s) override
    {
        pixels = p;
        imageWidth = w;
        imageHeight = h;
        stride = s;
    }

    // (A null handle would mean the whole screen to some of these calls: every use checks.)
    void invalidate(int left, int top, int right, int bottom) override
    {
        if (!hwnd)
            return;
        RECT r{left, top, right, bottom};
        InvalidateRect(hwnd, &r, FALSE);
    }

    void updateNow() override
    {
        if (hwnd)
            UpdateWindow(hwnd);
    }

    void resize(int w, int h) override
    {
        if (!hwnd || w <= 0 || h <= 0)
            return;
        // Dropped before SetWindowPos, which can cause a repaint: blit draws nothing while the
        // pointer is null, instead of reading a picture the caller may be replacing.
        pixels = nullptr;  // the caller hands over a picture of the new size
        SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void screenOrigin(int& x, int& y) override
    {
        POINT p{0, 0};
        if (hwnd)
            ClientToScreen(hwnd, &p);
        x = p.x;
        y = p.y;
    }

    void beginTextEdit(const guiPlatform::TextEditRequest& request,
                       std::function<void(bool, const std::string&)> done) override
    {
        // Only one edit runs at a time: an earlier one is committed and its callback called before
        // the members are reused for the new one. If no field can be created, the new callback
        // gets false at once.
        endTextEdit();
        if (!hwnd) {
            done(false, std::string());
            return;
        }
        editRequest = request;
        // 0 is left and 2 is right; other values centre the text.
        DWORD align = request.alignment == 0 ? ES_LEFT : (request.alignment == 2 ? ES_RIGHT : ES_CENTER);
        editRefused = false;
        edit = CreateWindowExW(0, L"EDIT", wideFromCodePage(request.text).c_str(),
                               WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | align, request.left, request.top,
                               request.right - request.left, request.bottom - request.top, hwnd,
                               reinterpret_cast<HMENU>(kEditControlId), ownModule(), nullptr);
        if (!edit) {
            done(false, std::string());
            return;
        }
        editDone = std::move(done);
        // A negative height asks for the height of the characters themselves; a positive one would
        // include the internal leading and give smaller letters.
        editFont =
            CreateFontA(-request.fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
        editBrush = CreateSolidBrush(colorRef(request.backColor));
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(editFont), TRUE);
        // Limits what the user can enter to 255 characters; text already set at creation is not
        // cut.
        SendMessageW(edit, EM_LIMITTEXT, 255, 0);
        // SetWindowLongPtrW returns the procedure it replaces, and that goes straight into the
        // property from which editProc and closeEditField read it.
        SetPropW(edit, kEditOldProcPropertyW,
                 reinterpret_cast<HANDLE>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc))));
        SetFocus(edit);
        // Selects the whole text, so that the first key typed replaces it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
    }

    void endTextEdit() override { finishEdit(true); }

    // Shows the menu and waits until it closes. Returns the index of the chosen item, or -1 if
    // nothing was chosen or no menu could be made; x and y are relative to this window.
    int popupMenu(const std::vector<guiPlatform::MenuItem>& items, int x, int y, int itemsPerColumn) override
    {
        HMENU menu = hwnd ? CreatePopupMenu() : nullptr;
        if (!menu)
            return -1;
        for (size_t i = 0; i < items.size(); ++i) {
            UINT flags = items[i].separator ? MF_SEPARATOR : MF_STRING;
            if (items[i].checked)
                flags |= MF_CHECKED;
            // Starts a new column with a dividing line: with 8 items per column, the items at
            // index 8 and 16 open the second and third. 0 or less keeps a single column.
            if (itemsPerColumn > 0 && i > 0 && i % static_cast<size_t>(itemsPerColumn) == 0)
                flags |= MF_MENUBARBREAK;
            std::string text;
            for (char c : items[i].text) {
                text += c;
                if (c == '&')
                    text += '&';  // shown as written, not as an accelerator
            }
            // Commands are numbered from 1 because TrackPopupMenu returns 0 when the menu is
            // dismissed. The item at index 2 has command 3, and the return below takes the 1 off
            // again.
            AppendMenuA(menu, flags, static_cast<UINT_PTR>(i + 1), items[i].separator ? nullptr : text.c_str());
        }
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        const int chosen = static_cast<int>(
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY | TPM_LEFTBUTTON, p.x, p.y,
                           0, hwnd, nullptr));
        DestroyMenu(menu);
        return chosen > 0 ? chosen - 1 : -1;
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            // Messages arrive before CreateWindowEx returns the handle.
            static_cast<Win32Window*>(create->lpCreateParams)->hwnd = hwnd;
        }
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        // Some messages come before WM_NCCREATE and some after the pointer was cleared; they have
        // no object and get the default handling.
        if (!self)
            return DefWindowProcA(hwnd, message, wParam, lParam);
        return self->handle(message, wParam, lParam);
    }

private:
    // Takes 0xRRGGBB and builds a COLORREF, which has red in the lowest byte: 0xFF8000 becomes
    // 0x0080FF.
    static COLORREF colorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

    static void registerClass()
    {
        WNDCLASSA existing;
        // The class belongs to the module, not to one window: the first window registers it and
        // later ones find it here. A failed registration shows up as a failed CreateWindowExA.
        if (GetClassInfoA(ownModule(), kWindowClassName, &existing))
            return;
        WNDCLASSA wc{};
        wc.lpfnWndProc = windowProc;
        wc.hInstance = ownModule();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClassName;
        RegisterClassA(&wc);
    }

    void paint()
    {
        PAINTSTRUCT ps;
        // BeginPaint has to run even when there is no picture: it marks the window as painted, and
        // without it Windows would go on sending WM_PAINT.
        HDC dc = BeginPaint(hwnd, &ps);
        blit(dc);
        EndPaint(hwnd, &ps);
    }

    void blit(HDC dc)
    {
        if (pixels && imageWidth > 0 && imageHeight > 0) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            // The bitmap is declared as wide as the stride, but only imageWidth pixels of each row
            // are copied. With a width of 300 and a stride of 320, the last 20 pixels of each row
            // are skipped.
            info.bmiHeader.biWidth = stride;
            info.bmiHeader.biHeight = -imageHeight;  // top-down rows
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(imageWidth), static_cast<DWORD>(imageHeight), 0, 0, 0,
                              static_cast<UINT>(imageHeight), pixels, &info, DIB_RGB_COLORS);
        }
    }

    int messageFlags(WPARAM wParam, int button) const
    {
        int flags = button;
        if (wParam & MK_SHIFT)
            flags |= guiPlatform::kShiftKey;
        if (wParam & MK_CONTROL)
            flags |= guiPlatform::kControlKey;
        // Mouse messages carry Shift and Ctrl in wParam but have no bit for Alt, so its state is
        // asked for separately.
        if (GetKeyState(VK_MENU) & 0x8000)
            flags |= guiPlatform::kAltKey;
        return flags;
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_ERASEBKGND:
            // Claims the background is erased, since the picture is painted over it; erasing first
            // would flicker.
            return 1;
        case WM_PRINTCLIENT:  // PrintWindow and friends
            handler->windowPaint();
            blit(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_PAINT:
            handler->windowPaint();  // brings the picture up to date
            paint();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const int button = message == WM_LBUTTONDOWN   ? guiPlatform::kLeftButton
                               : message == WM_RBUTTONDOWN ? guiPlatform::kRightButton
                                                           : guiPlatform::kMiddleButton;
            // While an edit runs the focus stays in the field; taking it away would commit the
            // edit through WM_KILLFOCUS.
            if (!edit)
                SetFocus(hwnd);
            handler->windowMouseDown(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                                     messageFlags(wParam, button));
            return 0;
        }
        case WM_CONTEXTMENU:
            // From the keyboard (the menu key, Shift+F10): as the toolkit's Shift+F10.
            if (lParam == -1) {
                guiPlatform::KeyPress key;
                key.virtualKey = 49;
                key.modifiers = guiPlatform::kShiftKey;
                handler->windowKeyDown(key);
                return 0;
            }
            break;
        case WM_MOUSEWHEEL: {

            // Wheel messages give screen coordinates, unlike button messages. The cast to short
            // keeps the sign on a monitor left of the main one: 0xFF38 is -200, not 65336.
            POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ScreenToClient(hwnd, &p);
            // One notch is 120 units, so -240 gives -2.0. The fraction is kept for finer wheels:
            // 60 gives 0.5.
            const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
            if (handler->windowWheel(p.x, p.y, notches, messageFlags(GET_KEYSTATE_WPARAM(wParam), 0)))
                return 0;
            break;  // the default passes it to the host's window
        }
        case WM_KEYDOWN: {
            guiPlatform::KeyPress key;
            key.virtualKey = virtualKeyFor(wParam);
            // Gives the key's character without regard to Shift, and the mask drops the high bit
            // that marks a dead key. Letters come as capitals and are made small below ('A' 65
            // becomes 'a' 97); Shift is reported in the modifiers only.
            key.character = static_cast<int>(MapVirtualKeyA(static_cast<UINT>(wParam), MAPVK_VK_TO_CHAR) & 0x7fff);
            if (key.character >= 'A' && key.character <= 'Z')
                key.character += 'a' - 'A';
            key.modifiers = modifierFlags(false);
            if (handler->windowKeyDown(key))
                return 0;
            forwardToHost(message, wParam, lParam);
            return 0;
        }
        case WM_KEYUP:
        case WM_CHAR:
            // Keys the editor does not use keep working in the host (its shortcuts, the
            // space bar) while our window has the keyboard focus. System keys reach the
            // host's window through the default handling.
            forwardToHost(message, wParam, lParam);
            return 0;
        case WM_CTLCOLOREDIT:
            // The field asks for its colours whenever it draws. The returned brush remains ours
            // and must live as long as the field, so releaseEditResources deletes it only after
            // the field is gone.
            if (edit && reinterpret_cast<HWND>(lParam) == edit) {
                HDC dc = reinterpret_cast<HDC>(wParam);
                SetTextColor(dc, editRefused ? kRefusedTextColor : colorRef(editRequest.textColor));
                SetBkColor(dc, colorRef(editRequest.backColor));
                return reinterpret_cast<LRESULT>(editBrush);
            }
            break;
        case kEditDoneMessage:
            finishEdit(wParam != 0);
            return 0;
        case kEditRefusedMessage:
            // Repaints only on a change: a second refusal in a row, or ordinary typing in a field
            // that is not red, costs nothing.
            if (edit && editRefused != (wParam != 0)) {
                editRefused = wParam != 0;
                InvalidateRect(edit, nullptr, TRUE);
            }
            return 0;
        case WM_NCDESTROY: {
            // The host destroyed its window (and ours with it) before closing the editor:
            // forget the handle, which the system may give to another window later.
            const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            // The field is a child and was destroyed before this message, so only its handle, font
            // and brush are left to clear up.
            edit = nullptr;
            releaseEditResources();
            // Moved out and cleared first, so the callback sees a window without a handle or a
            // running edit. It gets false, as the text can no longer be read.
            auto done = std::move(editDone);
            editDone = nullptr;
            hwnd = nullptr;
            if (done)
                done(false, std::string());
            return result;
        }
        default:
            break;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    void forwardToHost(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (HWND parent = GetParent(hwnd))
            PostMessageA(parent, message, wParam, lParam);
    }

    void finishEdit(bool committed)
    {
        if (!edit)
            return;
        HWND field = edit;
        edit = nullptr;  // messages from the field's destruction find no edit running
        std::wstring wide;
        const int length = GetWindowTextLengthW(field);
        if (length > 0) {
            // GetWindowTextW also writes a terminating null: 5 characters need room for 6, and the
            // second resize cuts the string back to the count actually copied.
            wide.resize(static_cast<size_t>(length) + 1);
            wide.resize(static_cast<size_t>(GetWindowTextW(field, &wide[0], length + 1)));
        }
        closeEditField(field, committed, codePageFromWide(wide));
    }

    void cancelEdit()
    {
        if (!edit)
            return;
        HWND field = edit;
        edit = nullptr;
        closeEditField(field, false, std::string());
    }

    // Gives the field its own procedure back, destroys it and reports the result.
    void closeEditField(HWND field, bool committed, const std::string& text)
    {
        // Must come before DestroyWindow: destroying a field with the focus sends it WM_KILLFOCUS,
        // and editProc would answer by posting another end of the edit.
        SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropW(field, kEditOldProcPropertyW)));
        RemovePropW(field, kEditOldProcPropertyW);
        DestroyWindow(field);
        releaseEditResources();
        // The callback is taken out of the member before it is called, so it runs once for each
        // edit and finds the old edit fully cleared up.
        auto done = std::move(editDone);
        editDone = nullptr;
        if (done)
            done(committed, text);
    }

    void releaseEditResources()
    {
        if (editFont)
            DeleteObject(editFont);
        if (editBrush)
            DeleteObject(editBrush);
        // Nulling the handles makes a second call harmless.
        editFont = nullptr;
        editBrush = nullptr;
    }

    guiPlatform::WindowHandler* handler;
    HWND hwnd = nullptr;
    const uint32_t* pixels = nullptr;
    int imageWidth = 0, imageHeight = 0, stride = 0;
    // Not null exactly while an edit is running; finishEdit and cancelEdit clear it before they
    // destroy the field.
    HWND edit = nullptr;
    HFONT editFont = nullptr;
    HBRUSH editBrush = nullptr;
    bool editRefused = false;  // the field's last key was refused: its text shows in red
    guiPlatform::TextEditRequest editRequest;
    std::function<void(bool, const std::string&)> editDone;
};

}  // namespace

namespace guiPlatform {

std::unique_ptr<Window> createWindow(void* parent, int width, int height, WindowHandler* handler)
{
    // A child window cannot exist without a parent. Null also comes back when Windows refuses to
    // create the window, so callers have to check the result.
    if (!parent)
        return nullptr;
    auto window = std::make_unique<Win32Window>(static_cast<HWND>(parent), width, height, handler);
    if (!window->valid())
        return nullptr;
    return window;
}

// Win32 offers its own menus and message boxes: the toolkit draws no popups here.
std::unique_ptr<Popup> createPopup(void*, const PopupRequest&) { return nullptr; }

bool nativeWindowRect(void* native, int& x, int& y, int& width, int& height)
{
    // The rectangle is in screen coordinates. On failure the four outputs keep their old values.
    RECT r{};
    if (!native || !GetWindowRect(static_cast<HWND>(native), &r))
        return false;
    x = r.left;
    y = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
    return true;
}

void screenSize(int& width, int& height)
{
    // These are the sizes of the primary monitor, not of all monitors together.
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

double systemScale(void* parent)
{
    HWND window = static_cast<HWND>(parent);
    // GetDpiForWindow exists from Windows 10 1607 on: looked up, not linked.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
    UINT dpi = 0;
    if (found && window) {
        DpiForWindow dpiForWindow = nullptr;
        static_assert(sizeof dpiForWindow == sizeof found, "function pointers of one size");
        std::memcpy(&dpiForWindow, &found, sizeof found);
        dpi = dpiForWindow(window);
    }
    // Taken when the function is absent, the window is null or it gave no DPI. With a null window
    // GetDC returns the context of the whole screen.
    if (dpi == 0) {
        HDC dc = GetDC(window);
        if (dc) {
            dpi = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSX));
            ReleaseDC(window, dc);
        }
    }
    // 96 DPI is the unscaled size, so 144 gives 1.5. If nothing could be measured the scale is
    // 1.0.
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

int mouseButtons()
{
    // GetAsyncKeyState reads the physical buttons, while mouse messages follow the user's swap
    // setting. Exchanging the two here makes both agree on which one is the left button.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    int flags = 0;
    if (GetAsyncKeyState(swapped ? VK_RBUTTON : VK_LBUTTON) & 0x8000)
        flags |= kLeftButton;
    if (GetAsyncKeyState(swapped ? VK_LBUTTON : VK_RBUTTON) & 0x8000)
        flags |= kRightButton;
    if (GetAsyncKeyState(VK_MBUTTON) & 0x8000)
        flags |= kMiddleButton;
    return flags | modifierFlags(true);
}

void cursorPosition(int& x, int& y)
{
    // Stays at 0, 0 if the position cannot be read.
    POINT p{0, 0};
    GetCursorPos(&p);
    x = p.x;
    y = p.y;
}

int doubleClickTime() { return static_cast<int>(GetDoubleClickTime()); }

// Wraps to 0 after about 49.7 days; unsigned differences between two values stay right across the
// wrap.
uint32_t tickCount() { return GetTickCount(); }

// A negative time becomes 0: converted to DWORD, -1 would be INFINITE and the thread would never
// wake.
void sleepMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0)); }

bool bitmapResource(int id, const unsigned char** dib, size_t* size)
{
    // The bytes belong to the loaded module: they stay valid while it is loaded and must not be
    // freed. A bitmap resource starts at its info header, without the file header of a .bmp file.
    // On failure the outputs are not touched.
    HMODULE module = ownModule();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    *dib = static_cast<const unsigned char*>(bytes);
    *size = SizeofResource(module, found);
    return true;
}

// Also succeeds when OLE is already running on this thread. Each success needs its own
// releaseThreadServices on the same thread; a failure needs none.
bool initializeThreadServices() { return SUCCEEDED(OleInitialize(nullptr)); }

void releaseThreadServices() { OleUninitialize(); }

}  // namespace guiPlatform
