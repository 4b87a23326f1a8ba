// Test rig for the toolkit and the controls on the headless window layer: an effect whose
// host callback records what reaches the host, an editor with a frame, a listener that
// records every report, synthetic pictures and scripted mouse gestures.
#pragma once

#include "editor/AEffGUIEditor.h"
#include "gui/Toolkit.h"
#include "platform/headless/HeadlessWindow.h"
#include "vst/AudioEffect.h"

#include <functional>
#include <string>
#include <vector>

namespace guiTest {

// What the host heard: audioMasterBeginEdit / EndEdit indices in order, idle calls.
struct HostLog {
    std::vector<std::string> events;  // "begin 5", "end 5"
    int idleCalls = 0;
    void clear()
    {
        events.clear();
        idleCalls = 0;
    }
};
HostLog& hostLog();

class TestEffect : public AudioEffect {
public:
    TestEffect();
    void processReplacing(float**, float**, VstInt32) override { }
};

class TestEditor : public AEffGUIEditor {
public:
    TestEditor(AudioEffect* effect, int width, int height);
    bool open(void* parent) override;
    void close() override;
    // Runs from the toolkit's idle pacing and from the host's idle.
    std::function<void()> onIdle;
    void idle() override;
    int idleCalls = 0;
};

struct Report {
    CControl* control;
    float value;
};

class RecordingListener : public CControlListener {
public:
    void valueChanged(CDrawContext*, CControl* control) override { reports.push_back({control, control->getValue()}); }
    long controlModifierClicked(CDrawContext*, CControl*, long) override { return swallowModifiers ? 1 : 0; }
    int count() const { return static_cast<int>(reports.size()); }
    std::vector<Report> reports;
    bool swallowModifiers = false;
};

// A window of the given size with an editor, a frame and a plain grey background.
class Rig {
public:
    explicit Rig(int width = 400, int height = 309);
    ~Rig();
    CFrame* frame() const { return editor.getFrame(); }
    // A click of `flags` at (x, y): the button is released after `turns` loop turns.
    void click(int x, int y, long flags, int turns = 1);
    // Presses at `from` and moves through `path` one point per loop turn (window
    // coordinates), keeping `flags` (or the flags of `flagsPerTurn` when given), then
    // releases.
    void drag(CPoint from, const std::vector<CPoint>& path, long flags, const std::vector<long>& flagsPerTurn = {});
    // Runs the frame's idle (redraws what changed).
    void idle() { frame()->idle(); }
    const CanvasImage& screen() const { return frame()->getScreenImage(); }

    struct ScriptReset {
        ScriptReset() { headlessGui::reset(); }
    } scriptReset;  // before anything reads the script
    TestEffect effect;
    TestEditor editor;
    RecordingListener listener;
    char parentWindow = 0;
};

// A picture of width x height filled by `pixel(x, y)`.
std::vector<uint32_t> makePicture(int width, int height, const std::function<uint32_t(int, int)>& pixel);
// A vertical strip of `frames` images; image i is a flat colour derived from i with a
// pointer line, so that every frame looks different.
std::vector<uint32_t> makeStrip(int width, int frameHeight, int frames, uint32_t seed);
// Registers the picture as bitmap resource `id` and loads it (the caller owns one reference).
CBitmap* loadSynthetic(int id, int width, int height, const std::vector<uint32_t>& pixels);
// The pixels of `area` of an image, row by row.
std::vector<uint32_t> crop(const CanvasImage& image, const CRect& area);
std::vector<uint32_t> crop(const std::vector<uint32_t>& picture, int width, const CRect& area);

}  // namespace guiTest
