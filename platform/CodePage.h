// The 8-bit code page of names and texts: Windows-1252, the code page of a Western Windows
// and of the hosts there. It agrees with Latin-1 (and so with Unicode) everywhere but in
// 0x80..0x9F, where it holds the euro sign, quotation marks, dashes and a few letters.
#pragma once

#include <cstdint>

namespace codePage {

// Unicode of 0x80..0x9F; 0 where the code page leaves the byte undefined.
inline constexpr char32_t kUnicodeOf80To9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The Unicode character of a byte of the code page (0 for an undefined one).
constexpr char32_t toUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kUnicodeOf80To9F[byte - 0x80] : static_cast<char32_t>(byte);
}

// The byte of a Unicode character, or 0 when the code page cannot hold it.
constexpr unsigned char fromUnicode(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    for (int i = 0; i < 32; ++i)
        if (kUnicodeOf80To9F[i] != 0 && kUnicodeOf80To9F[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

}  // namespace codePage
