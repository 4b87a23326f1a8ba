// The characters that keys of the Linux editor type, as the code page of names holds them.
#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) clash with its names.
#include "platform/CodePage.h"
#include "platform/window.h"
#include "platform/x11/XConnection.h"

#include <X11/keysym.h>

#include <string>

// Pins down how x11::keyCharacter turns a key symbol and the text typed with it into a code page
// byte, and that codePage::toUnicode and fromUnicode undo each other. The first test walks a table
// of cases, the second tries the byte values from 1 to 255.
TEST(X11Keys, KeysTypeTheCharactersOfTheCodePageAndRefuseOthers)
{
    struct Case {
        const char* what;
        unsigned long symbol;
        const char* typed;
        int expected;
    };
    // The symbol has to decide where the typed text is a control code or empty: Ctrl+A brings the
    // byte 1 but must give 'a', and 0x10020ac, which is 0x1000000 plus U+20AC, must give 0x80.
    const Case cases[] = {
        {"a letter", XK_a, "a", 'a'},
        {"the letter of Ctrl+letter", XK_a, "\x01", 'a'},
        {"a Latin-1 letter", XK_eacute, "\xe9", 0xe9},
        {"a Latin-1 capital", XK_Udiaeresis, "\xdc", 0xdc},
        {"the euro sign of the older keysyms", XK_EuroSign, "", 0x80},
        {"the euro sign as a Unicode keysym", 0x10020ac, "", 0x80},
        {"a letter of the code page's own range", XK_scaron, "", 0x9a},
        {"a quotation mark", 0xad2 /* leftdoublequotemark */, "", 0x93},
        {"a keypad digit", XK_KP_1, "1", '1'},
        {"a Latin-4 letter the code page lacks", XK_Amacron, "", guiPlatform::kCharacterNotInCodePage},
        {"a Cyrillic letter", XK_Cyrillic_a, "", guiPlatform::kCharacterNotInCodePage},
        {"a Unicode letter the code page lacks", 0x1000101, "", guiPlatform::kCharacterNotInCodePage},
        {"a key without a character", XK_F5, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11::keyCharacter(c.symbol, c.typed, static_cast<int>(std::char_traits<char>::length(c.typed))),
                  c.expected)
            << c.what;
}

TEST(X11Keys, TheCodePageRoundTripsEveryDefinedByte)
{
    int undefined = 0;
    // Starts at 1 because a result of 0 marks an undefined byte here, so byte 0 could not be told
    // from one.
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t character = codePage::toUnicode(static_cast<unsigned char>(byte));
        if (character == 0) {
            ++undefined;
            continue;
        }
        EXPECT_EQ(codePage::fromUnicode(character), byte) << byte;
    }
    EXPECT_EQ(undefined, 5);  // 0x81, 0x8D, 0x8F, 0x90 and 0x9D
}
