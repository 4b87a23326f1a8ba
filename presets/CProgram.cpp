#include "presets/CProgram.h"

#include <cmath>
#include <cstring>

CProgram::CProgram() : name{}, values{}
{
    setName("init");
    values[0] = 1.0f;
    values[4] = 0.5f;
    values[5] = 0.5f;
}

void CProgram::setName(const char* text)
{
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
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kProgramValueCount))
        return;
    values[index] = clampNormalised(value);
}

float CProgram::getValue(int32_t index)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kProgramValueCount))
        return -1.0f;
    return values[index];
}

float clampNormalised(float value)
{
    // A file or a host can hand over any bit pattern; NaN would pass both comparisons.
    if (std::isnan(value))
        return 0.0f;
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}
