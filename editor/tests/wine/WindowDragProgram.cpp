// A real Win32 window with the editor's knob and needle meter on the toolkit, for a test
// that drags the knob with real X input under Wine. It logs what it sees (the cursor over the window,
// the host's edit gestures, the knob's reports) so that the driver can move step by step,
// and after the gesture it captures its window from the screen and compares it with the
// same state drawn by the toolkit into a canvas without any window.
// Usage: WindowDragProgram LOG CAPTURE.bmp
// The text field and the pop-up menu are the system's own (EDIT, TrackPopupMenu).
#include "editor/AEffGUIEditor.h"
#include "editor/controls/CAnimKnob3.h"
#include "editor/controls/COldVuMeter2.h"
#include "gui/Toolkit.h"
#include "resources/ResourceTable.h"
#include "vst/AudioEffect.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

FILE* logFile = nullptr;
// The driver drags the knob (pressing Shift on the way), turns the wheel over it and
// Ctrl+clicks it (three edit gestures), types a name into the text field and picks an
// entry of the pop-up menu.
constexpr int kGestures = 3;
int gesturesEnded = 0;
CControl* trackedKnob = nullptr;
bool menuChosen = false;

void logLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(logFile, format, args);
    va_end(args);
    fputc('\n', logFile);
    fflush(logFile);
}

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterBeginEdit)
        logLine("begin %d", index);
    if (opcode == audioMasterEndEdit) {
        ++gesturesEnded;
        logLine("end %d", index);
        logLine("gesture %d knob %.4f", gesturesEnded, trackedKnob ? trackedKnob->getValue() : -1.0f);
    }
    return 0;
}

class ProbeEffect : public AudioEffect {
public:
    ProbeEffect() : AudioEffect(host, 1, 12) { }
    void processReplacing(float**, float**, VstInt32) override { }
};

constexpr float kStartValue = 0.2f;

// The knob and the meter of the editor window, on its background.
struct Panel {
    CAnimKnob3* knob = nullptr;
    COldVuMeter2* meter = nullptr;
    CTextEdit* field = nullptr;
    COptionMenu* menu = nullptr;

    void build(CFrame* frame, CControlListener* listener)
    {
        CBitmap* background = new CBitmap(12128);
        frame->setBackground(background);
        background->forget();
        CBitmap* face = new CBitmap(12151);
        CBitmap* cover = new CBitmap(12152);
        meter = new COldVuMeter2(CRect(150, 66, 150 + face->getWidth(), 66 + face->getHeight()), listener, 14, face,
                                 cover, CPoint(143, 110), CPoint(200, 155), 3.0f, 86.0f);
        face->forget();
        cover->forget();
        meter->setDefaultValue(1.0f);
        meter->setValue(kStartValue);
        frame->addView(meter);
        CBitmap* strip = new CBitmap(12171);
        knob = new CAnimKnob3(CRect(143, 143, 143 + strip->getWidth(), 143 + strip->getHeight() / 41), listener, 5,
                              strip, 41, strip->getHeight() / 41);
        strip->forget();
        knob->setDefaultValue(0.5f);
        knob->setValue(kStartValue);
        knob->setDragScale(0.5);
        frame->addView(knob);
        CBitmap* fieldBackground = new CBitmap(12128);
        field = new CTextEdit(CRect(138, 285, 251, 299), listener, 43, "Init", fieldBackground, 0);
        fieldBackground->forget();
        field->setBackOffset(CPoint(138, 285));
        field->setBackColor(CColor{207, 222, 235, 255});
        field->setFont(kNormalFontSmall);
        field->setFontColor(CColor{76, 76, 72, 255});
        field->setFrameColor(CColor{76, 76, 72, 255});
        field->setHoriAlign(kCenterText);
        frame->addView(field);
        menu = new COptionMenu(CRect(254, 285, 264, 299), listener, 49, nullptr, nullptr, 0);
        for (const char* entry : {"Live", "First", "Second", "Third"})
            menu->addEntry(entry);
        menu->addSeparator(1);
        menu->setNbItemsPerColumn(16);
        menu->setStyle(kCheckStyle | kNoDrawStyle);
        menu->setCurrent(1, false);
        frame->addView(menu);
    }
    void copyState(const Panel& other)
    {
        knob->setValue(other.knob->getValue());
        meter->setValue(other.meter->getValue());
        field->setText(other.field->getText());
        menu->setCurrent(other.menu->getCurrent());
    }
};

class ProbeEditor : public AEffGUIEditor, public CControlListener {
public:
    explicit ProbeEditor(AudioEffect* effect) : AEffGUIEditor(effect)
    {
        rect.right = 400;
        rect.bottom = 309;
    }
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 400, 309), parent, this);
        panel.build(frame, this);
        trackedKnob = panel.knob;
        return frame->hasWindow();
    }
    void close() override
    {
        destroyFrame();
        AEffGUIEditor::close();
    }
    void idle() override
    {
        AEffGUIEditor::idle();
        if (!frame)
            return;
        CPoint where;
        frame->getCurrentLocation(where);
        if (where != lastLogged) {
            lastLogged = where;
            logLine("pos %d %d", where.h, where.v);
        }
        const long buttons = getMouseButtons();
        if (buttons != lastButtons) {
            lastButtons = buttons;
            logLine("buttons %ld", buttons);
        }
    }
    void valueChanged(CDrawContext*, CControl* control) override
    {
        if (control == panel.knob) {
            panel.meter->setValue(panel.knob->getValue());  // the needle follows the knob
            logLine("value %.6f", panel.knob->getValue());
        } else if (control == panel.field) {
            logLine("text %s", panel.field->getText());
        } else if (control == panel.menu) {
            char text[256];
            const long index = panel.menu->getCurrent(text, false);
            logLine("menu %ld %s", index, text);
            menuChosen = true;
        }
    }
    Panel panel;
    CPoint lastLogged{-99999, -99999};
    long lastButtons = -1;
};

bool writeBmp(const char* path, const std::vector<uint32_t>& pixels, int w, int h)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * h);
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    header[26] = 1;
    header[28] = 24;
    put32(34, dataSize);
    fwrite(header, 1, 54, f);
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes), 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
            row[3 * x] = p & 0xff;
            row[3 * x + 1] = (p >> 8) & 0xff;
            row[3 * x + 2] = (p >> 16) & 0xff;
        }
        fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
    return true;
}

// The window's pixels as the screen shows them.
std::vector<uint32_t> captureWindow(HWND window, int w, int h)
{
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    const uint32_t* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = source[i] & 0xffffff;
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

// The same state drawn by the toolkit alone: a frame without a window.
std::vector<uint32_t> softwareRender(const Panel& shown)
{
    CFrame* frame = new CFrame(CRect(0, 0, 400, 309), nullptr, nullptr);
    Panel panel;
    panel.build(frame, nullptr);
    panel.copyState(shown);
    frame->idle();
    const CanvasImage& image = frame->getScreenImage();
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels[static_cast<size_t>(y) * image.width() + x] = image.pixel(x, y);
    frame->close();
    frame->forget();
    return pixels;
}

LRESULT CALLBACK hostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    logFile = fopen(argv[1], "wb");  // plain \n line ends for the driver
    if (!logFile)
        return 2;

    // Every picture of the table, from this program's own resources through the toolkit.
    for (const BitmapResource& row : kBitmapResources) {
        CBitmap* bitmap = new CBitmap(row.id);
        if (bitmap->getWidth() != row.width || bitmap->getHeight() != row.height) {
            logLine("error resource %d is %dx%d", row.id, bitmap->getWidth(), bitmap->getHeight());
            return 3;
        }
        bitmap->forget();
    }

    WNDCLASSA wc{};
    wc.lpfnWndProc = hostWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "mossKeelTestHost";
    RegisterClassA(&wc);
    RECT r{0, 0, 400, 309};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hostWindow = CreateWindowA("mossKeelTestHost", "mossKeel drag test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                                    r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    ProbeEffect effect;
    ProbeEditor editor(&effect);
    if (!hostWindow || !editor.open(hostWindow)) {
        logLine("error no window");
        return 3;
    }
    HWND frameWindow = static_cast<HWND>(editor.getFrame()->getPlatformWindow()->nativeHandle());
    SetForegroundWindow(hostWindow);
    editor.idle();
    const CPoint origin = editor.getFrame()->getScreenOrigin();
    logLine("origin %d %d", origin.h, origin.v);

    SetTimer(hostWindow, 1, 20, nullptr);
    MSG msg;
    DWORD endedAt = 0;
    int result = 1;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (msg.message != WM_TIMER)
            continue;
        editor.idle();  // as a host's effEditIdle
        static bool editingLogged = false;
        if (editor.panel.field->isEditing() != editingLogged) {
            editingLogged = editor.panel.field->isEditing();
            logLine(editingLogged ? "editing" : "not editing");
        }
        if (gesturesEnded < kGestures || !menuChosen)
            continue;
        if (!endedAt)
            endedAt = GetTickCount();
        if (GetTickCount() - endedAt < 300)
            continue;
        // The gesture is over: show the last state and compare the screen with the canvas.
        editor.idle();
        RedrawWindow(frameWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const std::vector<uint32_t> shown = captureWindow(frameWindow, 400, 309);
        const float knobValue = editor.panel.knob->getValue();
        const float meterValue = editor.panel.meter->getValue();
        const std::vector<uint32_t> drawn = softwareRender(editor.panel);
        int differing = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            differing += shown[i] != drawn[i];
        writeBmp(argv[2], shown, 400, 309);
        logLine("final knob %.6f meter %.6f", knobValue, meterValue);
        logLine("capture differing %d", differing);
        result = differing == 0 ? 0 : 4;
        break;
    }
    // Like many hosts: the host's window (and ours inside it) goes first, then the editor
    // is idled and closed.
    DestroyWindow(hostWindow);
    editor.getFrame()->setDirty(true);
    editor.idle();
    editor.close();
    logLine("exit %d", result);
    fclose(logFile);
    return result;
}
