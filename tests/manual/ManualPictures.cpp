// The user manual's pictures of the editor, drawn by the real effect's editor in the headless
// window and played with the same mouse and audio a user would give it.
//   mk_manual_pictures --write DIR     writes the pictures as PNGs (docs/manual/)
//   mk_manual_pictures --compare DIR   draws them again and compares them pixel for pixel with
//                                      the PNGs in DIR; a difference leaves NAME_actual.png in
//                                      the current folder and fails
#include "editor/ADEditor.h"
#include "editor/EditorLayout.h"
#include "gui/DrawnMenu.h"
#include "platform/MemorySettingsStore.h"
#include "platform/headless/HeadlessWindow.h"
#include "shell/AutoComp.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace editorLayout;

namespace {

// Stands in for the host for the whole session: it answers the version query with 2400 and
// everything else with 0, so the effect's other requests and notifications change nothing in a
// picture.
VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// A fresh effect with its editor open, the mouse outside the window, settings in memory.
class EditorSession {
public:
    // The editor at the system scale `scale` (1: 100 %).
    explicit EditorSession(double scale = 1.0)
    {
        headlessGui::reset();
        headlessGui::setSystemScale(scale);
        // Has to happen before the effect is created, because creating one reads and writes the
        // meter preferences. With the store swapped in later, the pictures would depend on the
        // settings of the machine and could alter them.
        previousStore = settings::replaceSettingsStore(&store);
        // The session owns the effect through the unique_ptr, so effClose is never dispatched; the
        // destructor deletes the effect directly. The record comes from the effect and must not be
        // used after that.
        effect.reset(static_cast<AutoComp*>(createEffectInstance(quietHost)));
        record = effect->getAeffect();
        // The cursor is parked before the editor opens, so that no button is drawn lit until
        // hover() moves it.
        headlessGui::setCursor(1000, 1000);
        dispatch(effMainsChanged, 1);
        dispatch(effEditOpen, 0, &parentWindow);
        idle();
    }
    // The order matters: the editor closes while its effect still exists, and the effect goes
    // while the memory store is still installed. Only then does the earlier store come back,
    // before the member it replaces is destroyed.
    ~EditorSession()
    {
        dispatch(effEditClose);
        effect.reset();
        settings::replaceSettingsStore(previousStore);
    }
    // The methods that act on the editor end with this, so that it has handled the change before a
    // picture is taken. grab() does not idle by itself.
    void idle()
    {
        dispatch(effEditIdle);
        dispatch(effEditIdle);
    }
    CControl* control(int tag) { return editor()->getControl(tag); }
    // Expects the tag of a control that the open editor has. The result is in window coordinates,
    // ready for click(), hover() or, through around(), for grab().
    CRect rectOf(int tag) { return control(tag)->getViewSize(); }
    void click(int x, int y)
    {
        // Sends the press without a release, so a picture taken next shows the editor's answer to
        // the press alone.
        headlessGui::sendMouseDown(editor()->getFrame()->getPlatformWindow(), x, y, kLButton);
        idle();
    }
    void hover(int x, int y)
    {
        headlessGui::setCursor(x, y);
        idle();
    }
    void setParameter(int index, float value)
    {
        // Goes through the record's function pointer, the way a host sets a parameter, and not
        // through the control on screen.
        record->setParameter(record, index, value);
        idle();
    }
    // A steady 441 Hz tone at -1 dBFS, loud enough for several dB of gain reduction.
    void playLoudTone(int blocks)
    {
        std::vector<float> left(512), right(512);
        float* channels[2] = {left.data(), right.data()};
        // The sample position runs on across blocks (block 1 starts at sample 512), so the sine
        // has no jump at a block's edge. At 44100 Hz one period is exactly 100 samples.
        for (int block = 0; block < blocks; ++block) {
            for (int i = 0; i < 512; ++i)
                left[i] = right[i] = 0.9f * std::sin(2.0f * 3.14159265f * 441.0f * (block * 512 + i) / 44100.0f);
            // Input and output are the same buffers, so the effect overwrites the tone; that is
            // why each block is filled anew before the call.
            record->processReplacing(record, channels, channels, 512);
        }
        idle();
    }
    // The window's pixels inside the box (the whole window by default).
    Picture grab(Box box = {0, 0, 0, 0})
    {
        const CanvasImage& screen = editor()->getFrame()->getScreenImage();
        // A right edge of 0 is the mark for "no box given", so a caller's own box must end to the
        // right of 0.
        if (box.right == 0)
            box = {0, 0, screen.width(), screen.height()};
        // Margins end at the window's edges.
        box = {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, screen.width()),
               std::min(box.bottom, screen.height())};
        Picture picture;
        picture.width = box.right - box.left;
        picture.height = box.bottom - box.top;
        // Pixels are stored row by row from the top, three bytes each and without padding.
        // sideBySide(), writePng() and the comparison in main() all count on this layout.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const uint32_t p = screen.pixel(x, y);
                picture.rgb.push_back(static_cast<unsigned char>(pixelRed(p)));
                picture.rgb.push_back(static_cast<unsigned char>(pixelGreen(p)));
                picture.rgb.push_back(static_cast<unsigned char>(pixelBlue(p)));
            }
        return picture;
    }
    int windowHeight() { return editor()->getFrame()->getScreenImage().height(); }
    // The zoom menu as the Linux editor draws it, with row `highlighted` lit.
    Picture zoomMenu(int highlighted)
    {
        const std::vector<guiPlatform::MenuItem> items = editor()->zoomMenuItems();
        // The layout is measured with the font of the same default look that the drawing below
        // uses; with different ones the text would not fit the measured rows. The menu gets an
        // image of its own, so nothing here touches the window's pixels.
        const CDrawnMenuLayout layout = layoutDrawnMenu(items, 0, CDrawnMenuLook{}.font);
        CanvasImage image(layout.width, layout.height);
        drawDrawnMenu(image.canvas(), items, layout, highlighted, CDrawnMenuLook{});
        Picture picture;
        picture.width = image.width();
        picture.height = image.height();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const uint32_t p = image.pixel(x, y);
                picture.rgb.push_back(static_cast<unsigned char>(pixelRed(p)));
                picture.rgb.push_back(static_cast<unsigned char>(pixelGreen(p)));
                picture.rgb.push_back(static_cast<unsigned char>(pixelBlue(p)));
            }
        return picture;
    }

private:
    // Calls the effect through its record as a host does; index and the float argument are 0 for
    // the opcodes used here.
    VstIntPtr dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return record->dispatcher(record, opcode, 0, value, ptr, 0.0f);
    }
    ADEditor* editor() { return static_cast<ADEditor*>(effect->getEditor()); }

    settings::MemorySettingsStore store;
    settings::SettingsStore* previousStore = nullptr;
    std::unique_ptr<AutoComp> effect;
    AEffect* record = nullptr;
    // Only its address matters: effEditOpen receives it as the parent window. As a member it stays
    // valid while the editor is open.
    int parentWindow = 0;
};

// Pictures side by side on the window's background grey, with a gap between them.
Picture sideBySide(const std::vector<Picture>& parts)
{
    constexpr int kGap = 8;
    Picture joined;
    for (const Picture& part : parts) {
        // The gap is added only once something stands to the left: three parts 40 wide give 40, 88
        // and then 136.
        joined.width += part.width + (joined.width ? kGap : 0);
        joined.height = std::max(joined.height, part.height);
    }
    // Every byte starts at 255, so the gaps and the space below shorter parts stay white.
    joined.rgb.assign(static_cast<size_t>(joined.width) * joined.height * 3, 255);
    int left = 0;
    for (const Picture& part : parts) {
        // Copies whole rows, each to its place in the wider picture. For parts 40 wide, left is 0,
        // 48 and 96, the same spacing as in the width sum above.
        for (int y = 0; y < part.height; ++y)
            std::memcpy(&joined.rgb[(static_cast<size_t>(y) * joined.width + left) * 3],
                        &part.rgb[static_cast<size_t>(y) * part.width * 3], static_cast<size_t>(part.width) * 3);
        left += part.width + kGap;
    }
    return joined;
}

// The box may reach past the window: a control at left 5 with margin 10 gives -5, which grab()
// cuts to 0.
Box around(const CRect& r, int margin)
{
    return {(int)r.left - margin, (int)r.top - margin, (int)r.right + margin, (int)r.bottom + margin};
}

Box joinedBox(std::initializer_list<CRect> rects, int margin)
{
    // Starts from the first rectangle, so the list must not be empty. Starting from a zero box
    // instead would always pull the window's top left corner into the union.
    Box box = around(*rects.begin(), margin);
    for (const CRect& r : rects) {
        const Box b = around(r, margin);
        box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
               std::max(box.bottom, b.bottom)};
    }
    return box;
}

// The name serves as the PNG's file name without its ending and as the label in the output, so it
// must be unique.
struct PictureRecipe {
    const char* name;
    std::function<Picture()> draw;
};

// The manual's pictures: each starts from a fresh editor with the factory settings.
const std::vector<PictureRecipe> kRecipes = {
    {"editor",
     [] {
         EditorSession session;
         return session.grab();
     }},
    {"process-switch",
     [] {  // Valve, Clear, Off
         EditorSession session;
         std::vector<Picture> states;
         for (float value : {1.0f, 0.5f, 0.0f}) {
             session.setParameter(kProcess, value);
             states.push_back(session.grab(around(session.rectOf(kProcessTag), 0)));
         }
         return sideBySide(states);
     }},
    {"ratio-knob",
     [] {
         EditorSession session;
         return session.grab(around(session.rectOf(kRatioTag), 0));
     }},
    {"knobs",
     [] {
         EditorSession session;
         // The two controls mark the ends; the union also takes in whatever lies between them.
         return session.grab(joinedBox({session.rectOf(kTimeTag), session.rectOf(kOutputTag)}, 0));
     }},
    {"meter-rest",
     [] {
         EditorSession session;
         return session.grab(around(session.rectOf(kMeterTag), 10));
     }},
    {"meter-reducing",
     [] {
         EditorSession session;
         // 200 blocks of 512 samples are 102400 samples, about 2.3 seconds of tone, processed
         // before the editor idles and the meter is grabbed.
         session.playLoudTone(200);
         return session.grab(around(session.rectOf(kMeterTag), 10));
     }},
    {"about",
     [] {
         EditorSession session;
         const CRect title = session.rectOf(kAboutTag);
         session.click((int)(title.left + title.right) / 2, (int)(title.top + title.bottom) / 2);
         return session.grab();
     }},
    {"preset-bar",
     [] {
         EditorSession session;
         const int height = session.windowHeight();
         // The strip is counted up from the bottom edge: the lowest 34 rows, at most 400 pixels
         // wide.
         return session.grab({0, height - 34, 400, height});
     }},
    {"memory-slots",
     [] {  // the mouse over "store A": the button lights up
         EditorSession session;
         const CRect storeA = session.rectOf(kStoreATag);
         session.hover((int)(storeA.left + storeA.right) / 2, (int)(storeA.top + storeA.bottom) / 2);
         return session.grab(joinedBox({session.rectOf(kStoreATag), session.rectOf(kRecallBTag)}, 6));
     }},
    {"editor-200",
     [] {  // the whole window at 200 %, as on a display at 192 DPI
         EditorSession session(2.0);
         return session.grab();
     }},
    {"zoom-menu",
     [] {  // the zoom menu of an editor at 100 %, the mouse on "Zoom 200 %"
         EditorSession session;
         return session.zoomMenu(4);
     }},
};

bool writePng(const std::string& path, const Picture& picture)
{
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3);
}

}  // namespace

int main(int argc, char** argv)
{
    // Wrong arguments end with 2, which keeps them apart from 1, the result when a picture failed.
    const bool write = argc == 3 && !std::strcmp(argv[1], "--write");
    const bool compare = argc == 3 && !std::strcmp(argv[1], "--compare");
    if (!write && !compare) {
        std::fprintf(stderr, "usage: mk_manual_pictures --write DIR | --compare DIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    int failures = 0;
    // A failure does not stop the loop, so one run reports on every picture.
    for (const PictureRecipe& recipe : kRecipes) {
        const Picture picture = recipe.draw();
        const std::string path = dir + "/" + recipe.name + ".png";
        if (write) {
            if (!writePng(path, picture)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                ++failures;
            }
            continue;
        }
        int width = 0, height = 0, channels = 0;
        // Asks for three channels whatever the file holds, so its bytes line up with Picture::rgb;
        // the file's own channel count is not used.
        unsigned char* committed = stbi_load(path.c_str(), &width, &height, &channels, 3);
        // -1 means that no comparison was possible, because the file could not be loaded or has
        // another size. From 0 upwards it counts differing pixels, each once however many of its
        // channels differ.
        long differing = -1;
        if (committed && width == picture.width && height == picture.height) {
            differing = 0;
            for (size_t i = 0; i < picture.rgb.size(); i += 3)
                differing += std::memcmp(&picture.rgb[i], committed + i, 3) != 0;
        }
        // Also reached with a null pointer when loading failed, which is allowed, as for free().
        stbi_image_free(committed);
        if (differing == 0) {
            std::printf("same    %s (%dx%d)\n", recipe.name, picture.width, picture.height);
            continue;
        }
        ++failures;
        const std::string actual = std::string(recipe.name) + "_actual.png";
        writePng(actual, picture);
        if (differing < 0)
            std::printf("DIFFERS %s: %s is missing or not %dx%d; the new drawing is in %s\n", recipe.name, path.c_str(),
                        picture.width, picture.height, actual.c_str());
        else
            std::printf("DIFFERS %s: %ld pixels; the new drawing is in %s\n", recipe.name, differing, actual.c_str());
    }
    if (compare && failures)
        std::printf("After a deliberate change of the editor: cmake --build build/native --target manual_pictures\n");
    return failures ? 1 : 0;
}
