// Parameter notifications on their way from any thread to the editor's window thread.
// The effect may report a change on the audio thread while the window thread is closing
// the window and destroying its controls, so a notification never touches a control: it
// only sets a pending mark here. The window thread takes the marks in idle (and after its
// own changes) and moves the controls to the effect's value at that moment, so writers
// racing on one parameter cannot leave a control on an older value. Lock-free: posting is
// one atomic operation. Lives in the editor object, which outlives every window.
#pragma once

#include "params/Parameters.h"
#include <atomic>

#include <cstdint>

class CParameterMailbox {
public:
    static constexpr int kSlots = kNumParams;
    static_assert(kSlots <= 32, "one bit of the pending mask per parameter");

    // Any thread. Index outside the parameters: only asks for a redraw.
    void post(int index)
    {
        // Release / acquire: whoever takes the mark also sees the value the effect stored
        // before posting it.
        if (index >= 0 && index < kSlots)
            pending.fetch_or(1u << index, std::memory_order_release);
        else
            redrawPending.store(true, std::memory_order_relaxed);
    }

    // Window thread: calls apply(index) for every index marked since the last take, in
    // index order; true when anything at all was posted (also a bare redraw request).
    template <typename Apply> bool take(Apply&& apply)
    {
        const uint32_t marks = pending.exchange(0, std::memory_order_acquire);
        const bool redraw = redrawPending.exchange(false, std::memory_order_relaxed);
        for (int index = 0; index < kSlots; ++index)
            if (marks & (1u << index))
                apply(index);
        return marks != 0 || redraw;
    }

    // Window thread: forgets what is pending (a window about to read fresh values).
    void clear()
    {
        pending.store(0, std::memory_order_relaxed);
        redrawPending.store(false, std::memory_order_relaxed);
    }

private:
    std::atomic<uint32_t> pending{0};
    std::atomic<bool> redrawPending{false};
};
