// The editor through the host interface, headless: open/idle/close cycles with parameter,
// program and key storms in between, and the editor calls in every order a host may send
// them (close without open, open twice, the effect closed with its editor open). Run under
// ASan in the sanitizer suite; the effect must stay sound throughout.
#include "shell/AutoComp.h"
#include "tests/robustness/FuzzRandom.h"
#include "tests/robustness/ScratchConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A global of this file, so it is constructed before the tests run and lasts until they are done.
CScratchConfig scratchConfig;

// Answers the version query and gives 0 for everything else, so the effect has to manage with a
// host that reports no sample rate or block size.
VstIntPtr VSTCALLBACK editorHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

constexpr int kCycles = 1000;
// No parent, and window handles that are not pointers: the editor must never dereference them.
const VstIntPtr kParents[] = {0, 0x2a00001, 1};

// Gives null when no effect was created. The caller ends the effect with effClose.
AEffect* createEffect()
{
    AudioEffect* effect = createEffectInstance(editorHost);
    return effect ? effect->getAeffect() : nullptr;
}

VstIntPtr call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
               float opt = 0.0f)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Checks that each parameter lies in 0 to 1, which NaN also fails, and that a 256-frame sine
// processed in place stays finite. A failed ASSERT leaves this helper, not the test that called
// it.
void expectSound(AEffect* e)
{
    for (VstInt32 p = 0; p < e->numParams; ++p) {
        const float value = e->getParameter(e, p);
        ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << "parameter " << p << " is " << value;
    }
    std::vector<float> left(256), right(256);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = 0.5f * std::sin(0.03f * (float)i);
    float* channels[2] = {left.data(), right.data()};
    e->processReplacing(e, channels, channels, 256);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << "sample " << i;
}

TEST(EditorStorm, OpenIdleCloseCyclesWithParameterAndProgramStorms)
{
    AEffect* e = createEffect();
    ASSERT_NE(e, nullptr);
    call(e, effOpen);
    call(e, effMainsChanged, 0, 1);
    // The fixed seed makes each run repeat the same storm.
    CFuzzRandom random(2024);
    const float oddValues[] = {
        -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, 1.0f};
    // A cycle sets 12 parameters in each of 4 turns, so the whole test makes 48,000 parameter
    // changes, about a tenth of them from the odd values.
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ERect* rect = nullptr;
        call(e, effEditGetRect, 0, 0, &rect);
        call(e, effEditOpen, 0, 0, (void*)random.pick(kParents));
        for (int turn = 0; turn < 4; ++turn) {
            for (int p = 0; p < 12; ++p)
                e->setParameter(e, p, random.chance(0.1) ? random.pick(oddValues) : (float)random.unit());
            if (random.chance(0.2))
                call(e, effSetProgram, 0, 0);
            if (random.chance(0.1)) {
                char name[] = "storm program with a name longer than twenty-four";
                call(e, effSetProgramName, 0, 0, name);
            }
            // The character travels in index, the virtual key in value and the modifier bits in
            // opt.
            if (random.chance(0.1))
                call(e, effEditKeyDown, (VstInt32)random.range(0, 127), random.range(0, 40), nullptr,
                     (float)random.range(0, 8));
            call(e, effEditIdle);
        }
        // The rectangle belongs to the plug-in, so it is read while the editor is still open. It
        // stays null if the effect gave none.
        if (rect) {
            EXPECT_LE(rect->left, rect->right);
            EXPECT_LE(rect->top, rect->bottom);
        }
        call(e, effEditClose);
        // Cycles 0, 100 and so on to 900 are checked, ten in all; the check after the loop covers
        // the end state.
        if (cycle % 100 == 0)
            expectSound(e);
    }
    expectSound(e);
    call(e, effMainsChanged, 0, 0);
    call(e, effClose);
}

// Each of 200 fresh effects gets 1 to 30 random calls. Nothing tracks whether the editor is open
// or the mains are on, so closing unopened, opening twice and processing while suspended all can
// occur.
TEST(EditorStorm, EditorCallsInEveryOrderAHostMaySend)
{
    CFuzzRandom random(77);
    for (int round = 0; round < 200; ++round) {
        AEffect* e = createEffect();
        ASSERT_NE(e, nullptr);
        call(e, effOpen);
        const int calls = (int)random.range(1, 30);
        for (int i = 0; i < calls; ++i) {
            switch (random.range(0, 7)) {
            case 0:
                call(e, effEditOpen, 0, 0, (void*)random.pick(kParents));
                break;
            case 1:
                call(e, effEditClose);
                break;
            case 2:
                call(e, effEditIdle);
                break;
            case 3: {
                ERect* rect = nullptr;
                call(e, effEditGetRect, 0, 0, &rect);
                break;
            }
            case 4:
                e->setParameter(e, (VstInt32)random.range(0, 11), (float)random.unit());
                break;
            case 5:
                call(e, effMainsChanged, 0, random.range(0, 1));
                break;
            case 6:
                call(e, effEditKeyUp, (VstInt32)random.range(0, 127), random.range(0, 40));
                break;
            case 7:
                // The range goes past both ends of the valid modes 0 to 2.
                call(e, effSetEditKnobMode, 0, random.range(-1, 3));
                break;
            }
        }
        // Runs before the optional close below, so the audio is also checked with an editor left
        // open.
        expectSound(e);
        // Often the host closes the effect with its editor still open.
        if (random.chance(0.5))
            call(e, effEditClose);
        call(e, effClose);
    }
}

}  // namespace
