// The editor closing and opening while another thread automates: run under ThreadSanitizer.
#include "editor/tests/EditorFixture.h"

#include <atomic>
#include <thread>

namespace {

// A writer thread sweeps the parameters while the test thread reopens and idles the editor; once
// the writer has ended, control and effect must agree exactly.
TEST_F(EditorTest, ClosingWhileAnotherThreadAutomatesIsSafe)
{
    std::atomic<bool> stop{false};
    std::thread automation([&] {
        // Relaxed order is enough: the flag only ends the loop, and join() makes the thread's
        // writes visible to the final comparison.
        for (unsigned n = 0; !stop.load(std::memory_order_relaxed); ++n) {
            effect->setParameter(static_cast<VstInt32>(n % kNumParams), (n % 100) / 100.0f);
            if (n % 64 == 0)
                effect->suspend();
        }
    });
    for (int cycle = 0; cycle < 60; ++cycle) {
        editor->close();
        ASSERT_TRUE(editor->open(&parentWindow));
        editor->idle();
    }
    stop.store(true);
    automation.join();
    // With no writer left, this last idle lets the control catch up with changes made after the
    // loop's final idle.
    editor->idle();
    EXPECT_EQ(control(kCompressionTag)->getValue(), effect->getParameter(kCompressionTag));
}

}  // namespace
