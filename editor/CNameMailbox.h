// Program-name notifications on their way to the preset bar. They come from the preset
// system (host renaming, memory recall, file loads); the bar's controls are touched only
// on the window thread, which takes what is pending right after its own preset actions
// and on every idle. Never used on the audio thread, so a short lock is fine here.
#pragma once

#include "presets/CProgram.h"

#include <cstdint>
#include <cstring>
#include <mutex>

class CNameMailbox {
public:
    static constexpr int kPrograms = kNumPrograms;
    static constexpr int kNameSize = kProgramNameLength + 1;
    static_assert(kPrograms <= 64, "one bit of loadedMask per program");

    struct Pending {
        bool any = false;
        uint64_t loadedMask = 0;  // programs whose name a bank load stored
        char loadedNames[kPrograms][kNameSize] = {};
        bool bankLoaded = false;  // then: selectedProgram selected, bankFirstName shown
        int selectedProgram = 0;
        char bankFirstName[kNameSize] = {};
        bool selectedRenamed = false;  // the selected program's name changed
        char selectedName[kNameSize] = {};
    };

    void postSelectedName(const char* name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        copyName(pending.selectedName, name);
        pending.selectedRenamed = pending.any = true;
    }
    void postLoadedName(int index, const char* name)
    {
        if (index < 0 || index >= kPrograms)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        copyName(pending.loadedNames[index], name);
        pending.loadedMask |= uint64_t(1) << index;
        pending.any = true;
    }
    void postBankLoaded(const char* firstName) { postProgramSelected(0, firstName); }
    // A restored bank with program `index` selected: as a bank load, with that program.
    void postProgramSelected(int index, const char* name)
    {
        if (index < 0 || index >= kPrograms)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        copyName(pending.bankFirstName, name);
        pending.selectedProgram = index;
        pending.bankLoaded = pending.any = true;
        // What a bank load shows replaces an older rename of the selected program.
        pending.selectedRenamed = false;
    }

    // Hands out what is pending and starts over.
    Pending take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        Pending out = pending;
        pending = Pending();
        return out;
    }

private:
    static void copyName(char* destination, const char* name)
    {
        std::memset(destination, 0, kNameSize);
        if (name)
            std::memcpy(destination, name, strnlen(name, kNameSize - 1));
    }

    std::mutex mutex;
    Pending pending;
};
