// Parameter notifications on their way from any thread to the editor's window thread.
// The effect may report a change on the audio thread while the window thread is closing
// the window and destroying its controls, so a notification never touches a control: it
// only records the value and a pending mark here. The window thread takes the marks in
// idle (and at open) and moves the controls. Lock-free: posting is two atomic stores.
// Lives in the editor object, which outlives every window.
#pragma once

#include <atomic>
#include <cstdint>

class CParameterMailbox {
public:
    static constexpr int kSlots = 12;

    // Any thread. Index outside 0..11: only asks for a redraw.
    void post(int index, float value)
    {
        if (index >= 0 && index < kSlots) {
            values[index].store(value, std::memory_order_relaxed);
            // Release: whoever sees the mark also sees the value stored before it.
            pending.fetch_or(1u << index, std::memory_order_release);
        } else {
            redrawPending.store(true, std::memory_order_relaxed);
        }
    }

    // Window thread: calls apply(index, value) for every index marked since the last take,
    // in index order; true when anything at all was posted (also a bare redraw request).
    template <typename Apply>
    bool take(Apply&& apply)
    {
        const uint32_t marks = pending.exchange(0, std::memory_order_acquire);
        const bool redraw = redrawPending.exchange(false, std::memory_order_relaxed);
        for (int index = 0; index < kSlots; ++index)
            if (marks & (1u << index))
                apply(index, values[index].load(std::memory_order_relaxed));
        return marks != 0 || redraw;
    }

    // Window thread: forgets what is pending (a window about to read fresh values).
    void clear()
    {
        pending.store(0, std::memory_order_relaxed);
        redrawPending.store(false, std::memory_order_relaxed);
    }

    bool hasPending() const { return pending.load(std::memory_order_relaxed) != 0; }

private:
    std::atomic<float> values[kSlots] = {};
    std::atomic<uint32_t> pending{0};
    std::atomic<bool> redrawPending{false};
};
