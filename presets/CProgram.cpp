/*
 * Holds one program's name and values in a form that two threads can share value by value. Input
 * is made to fit on the way in: names are cut, values clamped and bad indices ignored. Readers
 * therefore find a terminated name and values in range.
 */
#include "presets/CProgram.h"

#include <cstring>

CProgram::CProgram() : name{}
{
    setName("init");
    for (auto& value : values)
        value.store(0.0f, std::memory_order_relaxed);
    values[0].store(1.0f, std::memory_order_relaxed);
    values[4].store(0.5f, std::memory_order_relaxed);
    values[5].store(0.5f, std::memory_order_relaxed);
}

CProgram::CProgram(const CProgram& other) : name{} { *this = other; }

// Atomics cannot be copied as a block, so the values go one at a time; another thread may see some
// old and some new ones.
CProgram& CProgram::operator=(const CProgram& other)
{
    if (this != &other) {
        std::memcpy(name, other.name, sizeof name);
        for (int p = 0; p < kProgramValueCount; ++p)
            values[p].store(other.values[p].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    return *this;
}

void CProgram::setName(const char* text)
{
    // Clearing first also supplies the terminator, as the loop fills at most 24 of the 25 bytes.
    std::memset(name, 0, sizeof name);
    if (!text)
        return;
    // Never looks past the 24 characters it keeps, so an unterminated field is safe.
    for (int i = 0; i < kProgramNameLength && text[i] != 0; ++i)
        name[i] = text[i];
}

void CProgram::getName(char* text)
{
    if (text)
        std::memcpy(text, name, std::strlen(name) + 1);
}

void CProgram::setValue(int32_t index, float value)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, far above the
    // count.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kProgramValueCount))
        return;
    // The parameters' own clamp: NaN becomes 0, infinities clamp like any value.
    values[index].store(clampParameterValue(value), std::memory_order_relaxed);
}

float CProgram::getValue(int32_t index)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kProgramValueCount))
        return -1.0f;
    return values[index].load(std::memory_order_relaxed);
}
