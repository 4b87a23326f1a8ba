// Headless window layer for tests: no display, input and time come from the script in
// HeadlessWindow.h. Bitmap resources come from the embedded images unless a
// test registered its own.
#include "platform/headless/HeadlessWindow.h"

#include "platform/posix/EmbeddedBitmapSource.h"

#include <algorithm>
#include <map>

namespace {

// The one state behind both the toolkit's calls and the tests' controls. The defaults here and the
// values set in reset() must stay the same.
struct Script {
    int cursorX = 0, cursorY = 0;
    int buttons = 0;
    uint32_t ticks = 1000;
    int doubleClick = 500;
    int originX = 0, originY = 0;
    std::function<void()> hook;
    int sleeps = 0;
    std::vector<int> popupAnswers;
    // True commits the text; false cancels the field, and the text is ignored.
    std::vector<std::pair<bool, std::string>> textAnswers;
    headlessGui::PopupRecord popup;
    guiPlatform::TextEditRequest textEdit;
    std::map<int, std::vector<unsigned char>> bitmaps;
    double systemScale = 1.0;
};

Script& script()
{
    static Script s;
    return s;
}

class HeadlessWindow;
// Living windows in creation order, which lastWindow() relies on. The pointers do not own: each
// constructor adds its window and the destructor takes it out.
std::vector<HeadlessWindow*>& windows()
{
    static std::vector<HeadlessWindow*> all;
    return all;
}

class HeadlessWindow : public guiPlatform::Window {
public:
    HeadlessWindow(guiPlatform::WindowHandler* handler) : handler(handler)
    {
        // Copied at creation, so a later setScreenOrigin moves only windows made after it.
        originX = script().originX;
        originY = script().originY;
        windows().push_back(this);
    }
    ~HeadlessWindow() override
    {
        // Leaves the list before the callback below runs, so code called from there cannot find a
        // half-destroyed window.
        windows().erase(std::remove(windows().begin(), windows().end(), this), windows().end());
        if (pendingEdit) {
            // A field still open is cancelled, not committed, so its callback hears an answer even
            // when the window goes away. It is moved out and cleared first, so that the callback
            // finds no open field.
            auto done = std::move(pendingEdit);
            pendingEdit = nullptr;
            done(false, std::string());
        }
    }
    void* nativeHandle() override { return this; }
    void setImage(const uint32_t*, int, int, int) override { }
    void invalidate(int, int, int, int) override { ++invalidations; }
    // Does not paint: here the handler's windowPaint runs only through sendPaint.
    void updateNow() override { }
    void resize(int w, int h) override
    {
        width = w;
        height = h;
        ++resizes;
    }
    void screenOrigin(int& x, int& y) override
    {
        x = originX;
        y = originY;
    }
    void beginTextEdit(const guiPlatform::TextEditRequest& request,
                       std::function<void(bool, const std::string&)> done) override
    {
        // Commits a field that is still open, so its callback runs before the new request is
        // recorded.
        endTextEdit();
        script().textEdit = request;
        auto& answers = script().textAnswers;
        if (answers.empty()) {
            // No answer scripted: the field stays open until endTextEdit commits it unchanged.
            pendingEdit = std::move(done);
            pendingText = request.text;
            return;
        }
        // Copied and removed before the callback, which may itself begin another edit and must
        // then get the next answer.
        auto answer = answers.front();
        answers.erase(answers.begin());
        done(answer.first, answer.first ? answer.second : std::string());
    }
    void endTextEdit() override
    {
        if (!pendingEdit)
            return;
        auto done = std::move(pendingEdit);
        // A moved-from std::function has no specified content, so it is emptied explicitly. Doing
        // so before the call keeps a nested endTextEdit from committing twice.
        pendingEdit = nullptr;
        done(true, pendingText);
    }
    int popupMenu(const std::vector<guiPlatform::MenuItem>& items, int x, int y, int itemsPerColumn) override
    {
        auto& record = script().popup;
        record.items = items;
        record.x = x;
        record.y = y;
        record.itemsPerColumn = itemsPerColumn;
        // Counts up across menus, while the other fields describe only the latest one.
        ++record.shown;
        auto& answers = script().popupAnswers;
        if (answers.empty())
            return -1;
        int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    guiPlatform::WindowHandler* handler;
    int originX = 0, originY = 0;
    int invalidations = 0;
    int width = 0, height = 0;
    int resizes = 0;
    std::function<void(bool, const std::string&)> pendingEdit;
    std::string pendingText;
};

// 0x00RRGGBB rows to a bottom-up 24-bit packed DIB, as the resources are stored.
std::vector<unsigned char> encodeDib(int width, int height, const std::vector<uint32_t>& pixels)
{
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    // 40 bytes of header, then the rows. Header fields not set below stay zero, which for the
    // compression field means uncompressed.
    std::vector<unsigned char> dib(40 + static_cast<size_t>(rowBytes) * height, 0);
    // Stores the low byte first, as the format demands, whatever the byte order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    // A positive height marks the image as bottom-up, which the row order below must match.
    put32(8, static_cast<uint32_t>(height));
    // One plane, 24 bits a pixel. Both are 16-bit fields whose high byte stays zero.
    dib[12] = 1;
    dib[14] = 24;
    for (int y = 0; y < height; ++y) {
        // The top row goes last: with a height of 3, y = 0 lands in stored row 2 and y = 2 in row
        // 0.
        unsigned char* row = dib.data() + 40 + static_cast<size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            // The caller must pass at least width * height pixels; the size is not checked here.
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // Blue comes first: 0x00112233 is stored as 33 22 11.
            row[3 * x] = p & 0xff;
            row[3 * x + 1] = (p >> 8) & 0xff;
            row[3 * x + 2] = (p >> 16) & 0xff;
        }
    }
    return dib;
}

// The cast checks nothing, so the window must be one that this backend's createWindow made.
HeadlessWindow* asHeadless(guiPlatform::Window* window) { return static_cast<HeadlessWindow*>(window); }

}  // namespace

bool headlessGui::typeIntoOpenTextEdit(const std::string& text)
{
    for (HeadlessWindow* window : windows())
        if (window->pendingEdit) {
            // Only replaces the text; the callback gets it when endTextEdit commits. With several
            // open fields, the window created first takes it.
            window->pendingText = text;
            return true;
        }
    return false;
}

namespace {

}  // namespace

namespace guiPlatform {

std::unique_ptr<Window> createWindow(void* parent, int width, int height, WindowHandler* handler)
{
    (void)parent;
    auto window = std::make_unique<HeadlessWindow>(handler);
    // Set directly rather than through resize(), so that resizeCount() starts at 0.
    window->width = width;
    window->height = height;
    return window;
}

std::unique_ptr<Popup> createPopup(void*, const PopupRequest&) { return nullptr; }

// False leaves the four outputs untouched.
bool nativeWindowRect(void*, int&, int&, int&, int&) { return false; }

void screenSize(int& width, int& height)
{
    width = 1280;
    height = 1024;
}

double systemScale(void*) { return script().systemScale; }

int mouseButtons() { return script().buttons; }

void cursorPosition(int& x, int& y)
{
    x = script().cursorX;
    y = script().cursorY;
}

int doubleClickTime() { return script().doubleClick; }

uint32_t tickCount() { return script().ticks; }

void sleepMilliseconds(int milliseconds)
{
    Script& s = script();
    // A negative time counts as 0; cast to unsigned, it would wrap and turn the clock back.
    s.ticks += static_cast<uint32_t>(std::max(milliseconds, 0));
    ++s.sleeps;
    if (s.hook) {
        auto hook = s.hook;  // the hook may replace itself
        hook();
    }
}

// Images registered by a test win over embedded ones. Their pointer stays valid until the same id
// is registered again or reset() clears them.
bool bitmapResource(int id, const unsigned char** dib, size_t* size)
{
    auto found = script().bitmaps.find(id);
    if (found != script().bitmaps.end()) {
        *dib = found->second.data();
        *size = found->second.size();
        return true;
    }
    return embeddedBitmapDib(id, dib, size);
}

bool initializeThreadServices() { return true; }
void releaseThreadServices() { }

}  // namespace guiPlatform

namespace headlessGui {

// Windows that are alive keep their open fields, sizes and counters; only the script starts over.
void reset()
{
    Script& s = script();
    s.cursorX = s.cursorY = 0;
    s.buttons = 0;
    s.ticks = 1000;
    s.doubleClick = 500;
    s.originX = s.originY = 0;
    s.hook = nullptr;
    s.sleeps = 0;
    s.popupAnswers.clear();
    s.textAnswers.clear();
    s.popup = PopupRecord();
    s.textEdit = guiPlatform::TextEditRequest();
    s.bitmaps.clear();
    s.systemScale = 1.0;
}

void setCursor(int screenX, int screenY)
{
    script().cursorX = screenX;
    script().cursorY = screenY;
}
void setButtons(int flags) { script().buttons = flags; }
int buttons() { return script().buttons; }
void setTicks(uint32_t milliseconds) { script().ticks = milliseconds; }
void advanceTicks(uint32_t milliseconds) { script().ticks += milliseconds; }
void setDoubleClickTime(int milliseconds) { script().doubleClick = milliseconds; }
void setScreenOrigin(int x, int y)
{
    script().originX = x;
    script().originY = y;
}
void setPollHook(std::function<void()> hook) { script().hook = std::move(hook); }
int sleepCount() { return script().sleeps; }
// Answers queue up, one for each menu shown.
void answerPopup(int index) { script().popupAnswers.push_back(index); }
void answerTextEdit(const std::string& text) { script().textAnswers.emplace_back(true, text); }
void cancelTextEdit() { script().textAnswers.emplace_back(false, std::string()); }
// Refers to the live record, which the next menu overwrites; copy it to compare two menus.
const PopupRecord& lastPopup() { return script().popup; }
const guiPlatform::TextEditRequest& lastTextEdit() { return script().textEdit; }

void registerBitmap(int id, int width, int height, const std::vector<uint32_t>& pixels)
{
    script().bitmaps[id] = encodeDib(width, height, pixels);
}

void setSystemScale(double scale) { script().systemScale = scale; }

void windowSize(guiPlatform::Window* window, int& width, int& height)
{
    width = asHeadless(window)->width;
    height = asHeadless(window)->height;
}

int resizeCount(guiPlatform::Window* window) { return asHeadless(window)->resizes; }

int windowCount() { return static_cast<int>(windows().size()); }
guiPlatform::Window* lastWindow() { return windows().empty() ? nullptr : windows().back(); }

// Calls the handler directly and leaves the scripted buttons alone: code that polls mouseButtons()
// sees a press only after setButtons.
void sendMouseDown(guiPlatform::Window* window, int x, int y, int flags)
{
    asHeadless(window)->handler->windowMouseDown(x, y, flags);
}
bool sendWheel(guiPlatform::Window* window, int x, int y, float notches, int flags)
{
    return asHeadless(window)->handler->windowWheel(x, y, notches, flags);
}
bool sendKey(guiPlatform::Window* window, const guiPlatform::KeyPress& key)
{
    return asHeadless(window)->handler->windowKeyDown(key);
}
void sendPaint(guiPlatform::Window* window) { asHeadless(window)->handler->windowPaint(); }
// Counts calls, so invalidating the same region twice adds 2.
int invalidateCount(guiPlatform::Window* window) { return asHeadless(window)->invalidations; }

}  // namespace headlessGui
