/*
 * Supplies a recording host, an editor with a frame, scripted mouse gestures and synthetic bitmaps
 * for the tests. The host callback writes into one log shared by the whole program, which each new
 * `Rig` clears before it opens its editor. A gesture sets cursor and buttons, installs a poll hook
 * and then sends the mouse press; while a control's mouse loop polls, the hook plays the rest and
 * finally releases the buttons. The hook refers to local variables of the gesture, so it is
 * removed before the gesture returns.
 */
#include "gui/tests/support/GuiTestSupport.h"

#include <cmath>

namespace guiTest {

HostLog& hostLog()
{
    // The host callback is a plain function with no pointer to a rig, so the log has to be
    // reachable from anywhere. It therefore lives on from one test to the next.
    static HostLog log;
    return log;
}

namespace {

VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterBeginEdit:
        hostLog().events.push_back("begin " + std::to_string(index));
        return 1;
    case audioMasterEndEdit:
        hostLog().events.push_back("end " + std::to_string(index));
        return 1;
    case audioMasterIdle:
        ++hostLog().idleCalls;
        return 1;
    // Requests not listed get 0, the usual answer of a host that does not support them.
    default:
        return 0;
    }
}

}  // namespace

TestEffect::TestEffect() : AudioEffect(recordingHost, 1, 12) { }

TestEditor::TestEditor(AudioEffect* effect, int width, int height) : AEffGUIEditor(effect)
{
    rect.right = static_cast<int16_t>(width);
    rect.bottom = static_cast<int16_t>(height);
}

bool TestEditor::open(void* parent)
{
    AEffGUIEditor::open(parent);
    frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parent, this);
    return true;
}

void TestEditor::close()
{
    // The frame goes first, the reverse of `open`, where the base class is opened before the frame
    // is made.
    destroyFrame();
    AEffGUIEditor::close();
}

void TestEditor::idle()
{
    ++idleCalls;
    // The base class runs before `onIdle`, so a test's hook sees the state after the toolkit's own
    // idle work.
    AEffGUIEditor::idle();
    if (onIdle)
        onIdle();
}

Rig::Rig(int width, int height) : editor(&effect, width, height)
{
    // The headless layer has been reset by now, because `scriptReset` is declared before the
    // effect and the editor. The log is cleared before opening, so whatever opening reports is
    // kept.
    hostLog().clear();
    editor.open(&parentWindow);
    CBitmap* grey = loadSynthetic(12128, width, height, makePicture(width, height, [](int x, int y) {
                                      // The grey repeats every 5 pixels across and 7 down, so a
                                      // background restored a pixel or two off differs from the
                                      // right one.
                                      return packPixel(90, 90 + (y % 7), 80 + (x % 5));
                                  }));
    frame()->setBackground(grey);
    grey->forget();
}

Rig::~Rig()
{
    headlessGui::setPollHook(nullptr);
    editor.close();
}

void Rig::click(int x, int y, long flags, int turns)
{
    const CPoint origin = frame()->getScreenOrigin();
    headlessGui::setCursor(origin.h + x, origin.v + y);
    headlessGui::setButtons(static_cast<int>(flags));
    int left = turns;
    headlessGui::setPollHook([&left, flags] {
        // With `turns` at 1 the first poll releases the button, with 3 the third. Only the button
        // bits are cleared, so modifier keys in `flags` stay held.
        if (--left <= 0)
            headlessGui::setButtons(static_cast<int>(flags) & ~(kLButton | kRButton | kMButton));
    });
    headlessGui::sendMouseDown(frame()->getPlatformWindow(), x, y, static_cast<int>(flags));
    headlessGui::setPollHook(nullptr);
    headlessGui::setButtons(0);
}

void Rig::drag(CPoint from, const std::vector<CPoint>& path, long flags, const std::vector<long>& flagsPerTurn)
{
    const CPoint origin = frame()->getScreenOrigin();
    headlessGui::setCursor(origin.h + from.h, origin.v + from.v);
    headlessGui::setButtons(static_cast<int>(flags));
    size_t turn = 0;
    headlessGui::setPollHook([&] {
        // A path of two points moves the cursor on polls one and two and releases on the third.
        // Where `flagsPerTurn` is shorter than the path, the buttons set last remain in force.
        if (turn < path.size()) {
            headlessGui::setCursor(origin.h + path[turn].h, origin.v + path[turn].v);
            if (turn < flagsPerTurn.size())
                headlessGui::setButtons(static_cast<int>(flagsPerTurn[turn]));
        } else {
            headlessGui::setButtons(0);
        }
        ++turn;
    });
    headlessGui::sendMouseDown(frame()->getPlatformWindow(), from.h, from.v, static_cast<int>(flags));
    headlessGui::setPollHook(nullptr);
    headlessGui::setButtons(0);
}

std::vector<uint32_t> makePicture(int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(y) * width + x] = pixel(x, y);
    return out;
}

std::vector<uint32_t> makeStrip(int width, int frameHeight, int frames, uint32_t seed)
{
    std::vector<uint32_t> out(static_cast<size_t>(width) * frameHeight * frames);
    for (int f = 0; f < frames; ++f) {
        // The remainder plus 30 keeps each colour part between 30 and 229, clear of the pointer's
        // 250. With seed 8, red is 126 in image 0 and 179 in image 1.
        const int r = static_cast<int>((seed * 37 + f * 53) % 200) + 30;
        const int g = static_cast<int>((seed * 11 + f * 29) % 200) + 30;
        const int b = static_cast<int>((seed * 7 + f * 71) % 200) + 30;
        // The pointer turns clockwise from 225 degrees in the first image to -45 in the last;
        // image 5 of 11 points straight up at 90. A single image would divide by zero, hence the
        // test on `frames`.
        const double angle = 3.14159265358979 * (1.25 - 1.5 * (frames > 1 ? double(f) / (frames - 1) : 0.0));
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < width; ++x) {
                // `dy` is turned round so that up is positive, as the angle expects. `along` is
                // then the distance in the pointer's direction and `across` the distance to its
                // side, giving a line about 3 pixels wide from the centre outwards.
                const double dx = x - width / 2.0, dy = frameHeight / 2.0 - y;
                const double along = dx * std::cos(angle) + dy * std::sin(angle);
                const double across = -dx * std::sin(angle) + dy * std::cos(angle);
                const bool pointer = along > 0 && std::fabs(across) < 1.5;
                out[(static_cast<size_t>(f) * frameHeight + y) * width + x] =
                    pointer ? packPixel(250, 250, 250) : packPixel(r, g, b);
            }
    }
    return out;
}

CBitmap* loadSynthetic(int id, int width, int height, const std::vector<uint32_t>& pixels)
{
    // The bitmap is looked up by its id when it is constructed, so the picture must be registered
    // first.
    headlessGui::registerBitmap(id, width, height, pixels);
    return new CBitmap(id);
}

std::vector<uint32_t> crop(const CanvasImage& image, const CRect& area)
{
    std::vector<uint32_t> out;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            out.push_back(image.pixel(x, y));
    return out;
}

// `width` is the row length of the whole picture, not of `area`; a wrong value would shift each
// row further.
std::vector<uint32_t> crop(const std::vector<uint32_t>& picture, int width, const CRect& area)
{
    std::vector<uint32_t> out;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            out.push_back(picture[static_cast<size_t>(y) * width + x]);
    return out;
}

}  // namespace guiTest
