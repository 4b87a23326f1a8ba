// What the toolkit's own text field and menu do with keys (Linux, where the system lends
// neither): tables of key sequences and the text, caret and selection, or the row, after them.
#include "gui/DrawnMenu.h"
#include "gui/TextEditing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cast through unsigned char keeps bytes from 0x80 up positive; a signed char of 0xe9 would
// otherwise arrive as a negative number.
CKeyCode typed(char c, int modifiers = 0)
{
    return CKeyCode{static_cast<unsigned char>(c), 0, modifiers};  // Windows-1252, as the window layer gives it
}
CKeyCode virtualKey(int key, int modifiers = 0) { return CKeyCode{0, key, modifiers}; }

TEST(DrawnTextFieldTest, KeysEditAsTheSystemFieldDoes)
{
    // One row: a starting text, the keys pressed in order, and the state expected afterwards.
    // Where nothing is selected, both selection ends equal the caret.
    struct Case {
        const char* what;
        std::string start;
        std::vector<CKeyCode> keys;
        std::string text;
        size_t caret, selectionStart, selectionEnd;
    };
    const CKeyCode back = virtualKey(kVirtualKeyBack), del = virtualKey(kVirtualKeyDelete);
    const CKeyCode home = virtualKey(kVirtualKeyHome), end = virtualKey(kVirtualKeyEnd);
    const CKeyCode left = virtualKey(kVirtualKeyLeft), right = virtualKey(kVirtualKeyRight);
    const CKeyCode shiftHome = virtualKey(kVirtualKeyHome, kShift);
    // A new field starts with its whole text selected, which is why many rows press End or Home
    // first to drop the selection. In the Left and Right row, End puts the caret at 3, two Lefts
    // at 1, the X at 2 and Right at 3. In the Shift+Home row, the caret goes from 3 to 2 and then
    // to 0, which selects 0 to 2.
    const std::vector<Case> cases = {
        {"typing replaces the whole text, selected at the start", "Current", {typed('K'), typed('e')}, "Ke", 2, 2, 2},
        {"End keeps the text and puts the caret after it", "Name", {end, typed('!')}, "Name!", 5, 5, 5},
        {"Home then typing inserts in front", "Name", {home, typed('A')}, "AName", 1, 1, 1},
        {"Backspace removes the character before the caret", "Name", {end, back, back}, "Na", 2, 2, 2},
        {"Delete removes the character after the caret", "Name", {home, del}, "ame", 0, 0, 0},
        {"Backspace at the start and Delete at the end do nothing", "ab", {home, back, end, del}, "ab", 2, 2, 2},
        {"Backspace on the selection removes it all", "Name", {back}, "", 0, 0, 0},
        {"Left and Right move the caret", "abc", {end, left, left, typed('X'), right}, "aXbc", 3, 3, 3},
        {"Shift+Home selects to the start", "abc", {end, left, shiftHome}, "abc", 0, 0, 2},
        {"Ctrl+A selects everything", "abc", {end, typed('a', kControl)}, "abc", 3, 0, 3},
        {"space is typed", "a", {end, virtualKey(kVirtualKeySpace), typed('b')}, "a b", 3, 3, 3},
        {"control characters are not typed", "a", {end, typed('\t')}, "a", 1, 1, 1},
        {"Latin-1 letters are typed", "", {typed(static_cast<char>(0xe9))}, "\xe9", 1, 1, 1},
        {"so are the euro sign and the quotes", "", {typed('\x80'), typed('\x93')}, "\x80\x93", 2, 2, 2},
    };
    for (const Case& c : cases) {
        // A fresh field per row, so no state leaks from one case into the next; 24 is the longest
        // text it accepts.
        CTextEditing editing(c.start, 24);
        for (const CKeyCode& key : c.keys)
            editing.key(key);
        EXPECT_EQ(editing.text(), c.text) << c.what;
        EXPECT_EQ(editing.caret(), c.caret) << c.what;
        EXPECT_EQ(editing.selectionStart(), c.selectionStart) << c.what;
        EXPECT_EQ(editing.selectionEnd(), c.selectionEnd) << c.what;
    }
}

// A character that Windows-1252 cannot hold (or one of its five undefined bytes) is refused
// and leaves the text as it was, selection included.
TEST(DrawnTextFieldTest, CharactersOutsideTheCodePageAreRefused)
{
    for (const CKeyCode key : {CKeyCode{guiPlatform::kCharacterNotInCodePage, 0, 0}, typed('\x81'), typed('\x9d')}) {
        CTextEditing editing("Caf\xe9", 24);
        EXPECT_EQ(editing.key(key), CTextEditing::KeyResult::refused) << key.character;
        EXPECT_EQ(editing.text(), "Caf\xe9");
        // All four bytes were selected at the start, so a width of 4 shows that the refused key
        // did not even clear the selection.
        EXPECT_EQ(editing.selectionEnd() - editing.selectionStart(), 4u);
    }
}

TEST(DrawnTextFieldTest, ReturnCommitsEscapeCancelsAndTheLengthIsKept)
{
    CTextEditing editing("x", 3);
    EXPECT_EQ(editing.key(virtualKey(kVirtualKeyReturn)), CTextEditing::KeyResult::commit);
    EXPECT_EQ(editing.key(virtualKey(kVirtualKeyEnter)), CTextEditing::KeyResult::commit);
    EXPECT_EQ(editing.key(virtualKey(kVirtualKeyEscape)), CTextEditing::KeyResult::cancel);
    EXPECT_EQ(editing.key(virtualKey(kVirtualKeyUp)), CTextEditing::KeyResult::unused);
    // The keys before this left the "x" selected, so 'a' replaces it; 'b' and 'c' fill the field
    // to its limit of 3, and the other three letters are dropped.
    for (char c : std::string("abcdef"))
        editing.key(typed(c));
    EXPECT_EQ(editing.text(), "abc");
    // The limit also applies to the starting text: 40 characters are cut to 24.
    EXPECT_EQ(CTextEditing(std::string(40, 'n'), 24).text().size(), 24u);
}

TEST(DrawnMenuTest, KeysWalkRowsAndColumnsAndSkipSeparators)
{
    // The program menu's shape: program 0, a separator, then 32 programs, 16 rows a column.
    std::vector<guiPlatform::MenuItem> items(34);
    items[1].separator = true;
    struct Case {
        int from, key, to;
    };
    // With 16 rows a column, items 0 to 15, 16 to 31 and 32 to 33 form three columns, and -1 means
    // no row. Sideways steps move by 16: 3 goes to 19, while 20 would reach 36, past the last
    // item, and gives -1. From 17, Left lands on separator 1 and moves on to 2. Up and Down wrap
    // round between 0 and 33.
    const Case cases[] = {
        {-1, kVirtualKeyDown, 0},   {0, kVirtualKeyDown, 2},    {2, kVirtualKeyUp, 0},     {0, kVirtualKeyUp, 33},
        {33, kVirtualKeyDown, 0},   {-1, kVirtualKeyUp, 33},    {3, kVirtualKeyRight, 19}, {19, kVirtualKeyLeft, 3},
        {20, kVirtualKeyRight, -1}, {3, kVirtualKeyLeft, -1},   {17, kVirtualKeyLeft, 2},  {5, kVirtualKeyHome, 0},
        {5, kVirtualKeyEnd, 33},    {5, kVirtualKeyReturn, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawnMenuStep(items, 16, c.from, c.key), c.to) << "from " << c.from << " key " << c.key;
}

TEST(DrawnMenuTest, ColumnsOfSixteenSideBySide)
{
    std::vector<guiPlatform::MenuItem> items(34);
    items[1].separator = true;
    for (size_t i = 0; i < items.size(); ++i)
        items[i].text = "Program " + std::to_string(i);
    const CDrawnMenuLayout layout = layoutDrawnMenu(items, 16, kNormalFontSmall);
    ASSERT_EQ(layout.rows.size(), items.size());
    EXPECT_EQ(layout.rows[16].top, layout.rows[0].top);
    EXPECT_EQ(layout.rows[32].top, layout.rows[0].top);
    // Equivalent to left >= right for whole numbers: columns may touch but must not overlap.
    EXPECT_GT(layout.rows[16].left, layout.rows[15].right - 1);
    EXPECT_LT(layout.rows[1].height(), layout.rows[0].height());  // the separator is a thin row
    // Item 33 lies in the last column, so its right edge plus one pixel gives the width of the
    // whole menu.
    EXPECT_EQ(layout.width, layout.rows[33].right + 1);
}

}  // namespace
