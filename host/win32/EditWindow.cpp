// A plain Win32 top-level window for the plug-in's editor.
#include "host/EditWindow.h"

#include <windows.h>

#include <psapi.h>

#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr wchar_t kClassName[] = L"mkhostEditWindow";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Only the close request is handled here. The mark it leaves on the window is what pumpMessages
// looks for, so the procedure needs no pointer to the C++ object.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // The host closes the editor before the window goes; it only notes the wish here.
        SetPropW(window, L"mkhostClosed", reinterpret_cast<HANDLE>(1));
        // Returning here keeps WM_CLOSE from DefWindowProcW, which would destroy the window while
        // the editor is still open in it.
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A class name can be registered only once per module, so a class left by an earlier window is
// looked up first and reused; a second RegisterClassExW would fail.
bool registerClassOnce()
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kClassName, &existing))
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
}

// Owns the window it is given: the destructor destroys it together with any child windows still
// inside. DestroyWindow works only on the thread that created the window, so the object has to be
// destroyed there.
class CWin32EditWindow : public CEditWindow {
public:
    explicit CWin32EditWindow(HWND window) : window(window) { }
    ~CWin32EditWindow() override { DestroyWindow(window); }

    void* handle() override { return window; }

    // width and height are for the client area, while SetWindowPos takes the outer size.
    // AdjustWindowRectEx moves left and top below zero, so the outer size is a difference: with
    // 3-pixel borders a width of 400 runs from -3 to 403, that is 406.
    bool resizeClient(int width, int height) override
    {
        RECT frame{0, 0, width, height};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE, 0);
        return SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
    }

    void clientOrigin(int& x, int& y) override
    {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        x = origin.x;
        y = origin.y;
    }

    // Empties the queue without waiting and returns false once a close was asked for. The null
    // window filter takes the messages of every window of this thread, so child windows created on
    // it are served too. The mark is not removed, so later calls keep returning false.
    bool pumpMessages() override
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return GetPropW(window, L"mkhostClosed") == nullptr;
    }

    bool saveScreenshot(const std::string& path, std::string& error) override
    {
        RECT client;
        GetClientRect(window, &client);
        const int width = client.right, height = client.bottom;
        // RDW_UPDATENOW has the window and its children painted before the call returns, so the
        // copy does not catch stale content.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC source = GetDC(window);  // the class has no WS_CLIPCHILDREN: the child's pixels are read too
        HDC memory = CreateCompatibleDC(source);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP picture = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bool copied = false;
        if (picture) {
            HGDIOBJ previous = SelectObject(memory, picture);
            copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
            // GDI may batch its calls; the flush makes sure the copy has reached the bitmap's
            // memory before bits is read directly.
            GdiFlush();
            // A bitmap still selected into a device context cannot be deleted, so the previous one
            // goes back first.
            SelectObject(memory, previous);
        }
        std::vector<unsigned char> rgb;
        if (copied) {
            rgb.resize(static_cast<size_t>(width) * height * 3);
            const auto* pixels = static_cast<const uint32_t*>(bits);
            // A 32-bit row needs no padding, so one index runs over the whole picture. Red sits
            // above green above blue: 0x00336699 gives 0x33, 0x66, 0x99.
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
                rgb[i * 3 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
                rgb[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
                rgb[i * 3 + 2] = static_cast<unsigned char>(pixels[i]);
            }
        }
        if (picture)
            DeleteObject(picture);
        DeleteDC(memory);
        ReleaseDC(window, source);
        if (!copied) {
            error = "could not copy the window's pixels";
            return false;
        }
        if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
            error = "could not write " + path;
            return false;
        }
        return true;
    }

    // The GDI and USER counts are for the whole process, the host's own objects included, so a
    // leak shows as growth between two calls rather than in a single value.
    CResourceCount countResources() override
    {
        CResourceCount count;
        HANDLE process = GetCurrentProcess();
        count.gdiObjects = static_cast<long>(GetGuiResources(process, GR_GDIOBJECTS));
        count.userObjects = static_cast<long>(GetGuiResources(process, GR_USEROBJECTS));
        if (count.gdiObjects == 0 && count.userObjects == 0)
            count.gdiObjects = count.userObjects = -1;  // the system does not count them
        // The enumeration also descends into children of children, so nested windows are counted;
        // returning TRUE keeps it going.
        EnumChildWindows(
            window,
            [](HWND, LPARAM counter) -> BOOL {
                ++*reinterpret_cast<long*>(counter);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&count.childWindows));
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof memory;
        if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
            // Wine leaves PrivateUsage at 0; the commit charge says the same there.
            count.privateKiB =
                static_cast<long long>((memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage) / 1024);
        return count;
    }

private:
    HWND window;
};

}  // namespace

std::unique_ptr<CEditWindow> CEditWindow::create(const std::string& title, int width, int height, std::string& error)
{
    if (!registerClassOnce()) {
        error = "could not register the window class";
        return nullptr;
    }
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    std::wstring wideTitle(title.begin(), title.end());
    HWND window = CreateWindowExW(0, kClassName, wideTitle.c_str(), kStyle, 40, 40, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        error = "could not create the window";
        return nullptr;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetForegroundWindow(window);
    return std::make_unique<CWin32EditWindow>(window);
}
