// One program: a name of at most 24 characters and the twelve normalised values.
#pragma once

#include "params/Parameters.h"

#include <atomic>
#include <cstdint>

constexpr int kProgramNameLength = 24;
// Programs in the bank: the effect's and a bank file's.
constexpr int kNumPrograms = 33;
// One value per host parameter, in parameter index order.
constexpr int kProgramValueCount = kNumParams;

class CProgram {
public:
    CProgram();
    CProgram(const CProgram& other);
    CProgram& operator=(const CProgram& other);
    virtual ~CProgram() = default;
    // Clears all 25 bytes, then keeps the first 24 characters.
    virtual void setName(const char* text);
    // Copies the name with its terminator (at most 25 bytes).
    virtual void getName(char* text);
    // Ignores an index outside 0..11; clamps to 0..1 (NaN counts as 0).
    virtual void setValue(int32_t index, float value);
    // -1 for an index outside 0..11.
    virtual float getValue(int32_t index);

private:
    char name[kProgramNameLength + 1];
    // Written by the host's parameter thread and by program changes on the editor's thread.
    std::atomic<float> values[kProgramValueCount];
};
