// The editor as the real effect creates and drives it: flags, host calls through the
// dispatcher, the engine's meter, and the picture of a fresh window.
#include "editor/ADEditor.h"
#include "editor/EditorLayout.h"
#include "platform/MemorySettingsStore.h"
#include "platform/headless/HeadlessWindow.h"
#include "shell/AutoComp.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace editorLayout;

namespace {

// Answers the version query with 2400, which is VST 2.4, and everything else with 0. It has the
// signature of a VST host callback.
VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Creates the real effect and reaches it mostly through its AEffect record, as a host does, so the
// dispatcher and the flags are tested along with the editor.
class EditorEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headlessGui::reset();
        // Must come before the effect is created, so that the effect meets the memory store from
        // its first access on.
        previousStore = settings::replaceSettingsStore(&store);  // the user's settings stay untouched
        effect.reset(static_cast<AutoComp*>(createEffectInstance(quietHost)));
        ASSERT_NE(effect, nullptr);
        record = effect->getAeffect();
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return record->dispatcher(record, opcode, index, value, ptr, 0.0f);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the effect goes first, while the test's store is still installed,
        // and only then does the previous store return.
        effect.reset();
        settings::replaceSettingsStore(previousStore);
    }
    ADEditor* editor() { return static_cast<ADEditor*>(effect->getEditor()); }
    // Loud enough for several dB of gain reduction.
    void playLoudSine(int blocks)
    {
        std::vector<float> left(512), right(512);
        float* channels[2] = {left.data(), right.data()};
        for (int block = 0; block < blocks; ++block) {
            // The phase runs on from block to block through block * 512 + i, so the sine has no
            // jump at block edges. 441 Hz at 44100 samples per second is a period of 100 samples.
            for (int i = 0; i < 512; ++i)
                left[i] = right[i] = 0.9f * std::sin(2.0f * 3.14159265f * 441.0f * (block * 512 + i) / 44100.0f);
            // Input and output are the same buffers, so the effect works in place. The loop above
            // fills them afresh for each block.
            record->processReplacing(record, channels, channels, 512);
        }
    }

    settings::MemorySettingsStore store;
    settings::SettingsStore* previousStore = nullptr;
    std::unique_ptr<AutoComp> effect;
    AEffect* record = nullptr;
    // Only its address matters: it serves as the parent window handle for effEditOpen.
    int parentWindow = 0;
};

TEST_F(EditorEffectTest, TheEffectHasItsEditorFromCreationOn)
{
    // In VST 2 terms: 0x1 has an editor, 0x10 processes with replacing and 0x1000 does so in
    // double precision.
    EXPECT_EQ(record->flags, 0x1011);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 309);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 0);  // no parent window
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, &parentWindow), 1);
    record->setParameter(record, kCompressionTag, 0.8f);  // host automation
    // Automation moves no control by itself; the editor applies it in its idle call.
    dispatch(effEditIdle);
    EXPECT_EQ(editor()->getControl(kCompressionTag)->getValue(), 0.8f);
    dispatch(effEditClose);
    // Closing removes the controls, so a pointer from before the close must not be kept. The test
    // looks the control up again after each open.
    EXPECT_EQ(editor()->getControl(kCompressionTag), nullptr);
    record->setParameter(record, kCompressionTag, 0.2f);  // closed: ignored until the next open
    dispatch(effEditIdle);
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, &parentWindow), 1);
    EXPECT_EQ(editor()->getControl(kCompressionTag)->getValue(), 0.2f);
}

TEST_F(EditorEffectTest, TheNeedleShowsTheEngineGainReductionAndRestsAfterSuspend)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, &parentWindow), 1);
    dispatch(effMainsChanged, 0, 1);
    playLoudSine(200);
    dispatch(effEditIdle);
    const float reading = editor()->getControl(kMeterTag)->getValue();
    EXPECT_GT(reading, 0.05f);
    // No audio is processed between the idle and this line, so the engine's gain is still the one
    // the needle was set from. The needle shows 1 - gain.
    EXPECT_FLOAT_EQ(reading, static_cast<float>(1.0 - effect->getMeterGain()));
    dispatch(effMainsChanged, 0, 0);  // suspend: the engine's meter goes back to rest
    dispatch(effEditIdle);
    EXPECT_EQ(editor()->getControl(kMeterTag)->getValue(), 0.0f);
}

#ifndef MK_EDITOR_HEADLESS_PICTURE
// The build can set another path. The default is relative to the directory the test runs in.
#define MK_EDITOR_HEADLESS_PICTURE "editor-headless.png"
#endif

// Opens the editor, lets it draw, copies the screen as packed RGB and closes it again, so each
// call gets a newly built window. Width and height are returned through the references.
std::vector<unsigned char> freshPicture(AEffect* record, ADEditor* editor, int& width, int& height)
{
    int parent = 0;
    headlessGui::setCursor(1000, 1000);  // the mouse elsewhere: no highlight
    record->dispatcher(record, effEditOpen, 0, 0, &parent, 0.0f);
    record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0.0f);
    // A reference into the open frame: everything needed has to be copied out before effEditClose
    // below.
    const CanvasImage& screen = editor->getFrame()->getScreenImage();
    width = screen.width();
    height = screen.height();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = screen.pixel(x, y);
            // Rows follow each other without padding, three bytes a pixel. In a picture 400 wide,
            // pixel (5, 2) starts at (2 * 400 + 5) * 3 = 2415.
            unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>(pixelRed(p));
            out[1] = static_cast<unsigned char>(pixelGreen(p));
            out[2] = static_cast<unsigned char>(pixelBlue(p));
        }
    record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0f);
    return rgb;
}

// A fresh editor at rest draws the same picture every time; it is written where the Wine
// test finds it, to compare the real window under Wine with it.
TEST_F(EditorEffectTest, AFreshEditorDrawsOnePictureWhichTheWineTestComparesWith)
{
    int width = 0, height = 0;
    const std::vector<unsigned char> first = freshPicture(record, editor(), width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 309);
    // Done while the window is closed, so the second picture depends on the parameters as the next
    // open finds them.
    record->setParameter(record, kOutputTag, 0.9f);  // moved and moved back
    record->setParameter(record, kOutputTag, 0.0f);
    const std::vector<unsigned char> second = freshPicture(record, editor(), width, height);
    EXPECT_TRUE(first == second);
    // The last argument is the length of a row in bytes, 400 * 3 = 1200, matching the packed copy.
    EXPECT_TRUE(stbi_write_png(MK_EDITOR_HEADLESS_PICTURE, width, height, 3, first.data(), width * 3));
}

}  // namespace
