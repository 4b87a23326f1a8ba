// Drives a plug-in through its entry point like a careless host: seeded random
// sequences of dispatcher, parameter and process calls, with every argument a host
// could pass, and checks after every call that the plug-in stayed sound: host
// buffers written only within their nominal size, parameters within 0..1, the
// effect record unchanged, and finite, bounded audio once the input is finite.
// One seed gives one sequence, so a failing seed replays exactly.
#pragma once

#include "tests/robustness/PluginLibrary.h"

#include <cstdint>
#include <string>

struct FuzzFigures {
    uint64_t sequences = 0;
    uint64_t calls = 0;  // dispatcher, parameter and process calls made
    uint64_t processCalls = 0;
    uint64_t samplesProcessed = 0;
    uint64_t nonFiniteOutputs = 0;  // an output sample that is NaN or infinite, whatever the input
    uint64_t outOfBound = 0;  // output above the sane bound
    uint64_t bufferOverruns = 0;  // a host buffer written beyond its nominal size
    uint64_t badAnswers = 0;  // answers or host calls outside what the interface allows
    uint64_t failedSequences = 0;

    void add(const FuzzFigures& other);
    uint64_t faults() const { return nonFiniteOutputs + outOfBound + bufferOverruns + badAnswers; }
};

struct SequenceOutcome {
    bool sound = true;
    std::string firstFault;  // "step N: what" of the first fault, empty when sound
};

class CHostCallFuzzer {
public:
    // `trace` prints every call to stderr (for replaying one seed).
    CHostCallFuzzer(PluginEntryProc entry, bool trace);

    // Runs the sequence of `seed` from the entry call to effClose, adding to `figures`.
    SequenceOutcome runSequence(uint64_t seed, FuzzFigures& figures);

private:
    PluginEntryProc entry;
    bool trace;
};
