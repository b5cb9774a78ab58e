/*
 * Feeds scripted keys to the prompts and checks the returned value, the cells drawn, the cursor
 * and that no keys are left over. The looped editor tests call SetUp again for each case, since
 * the fixture does so only once per test. What can be seen only during editing is checked through
 * a child process that runs out of keys and leaves a screen capture.
 */
#include "console/editors.h"

#include <vector>

#include "console/console_fixture.h"

namespace console {
namespace {

namespace screen = platform::screen;
using support::PString;

using EditorTest = ConsoleTest;

TEST_F(EditorTest, ChooseKey) {
    struct Case {
        const char* allowed;
        const char* keys;
        char key;
    };
    // In "xd" the "x" is not allowed and is skipped without a result, so the call goes on to "d".
    const Case cases[] = {
        {"YDN", "<Enter>", 'Y'}, {"YDN", "n", 'N'},    {"YDN", "xd", 'D'},
        {"ydn", "<Enter>", 'Y'}, {"IUQ", "<PgUp>", 'I'}, {"IUQ", "<PgDn>", 'Q'},
    };
    for (const Case& c : cases) {
        Keys(c.keys);
        const char key = ChooseKey(c.allowed);
        EXPECT_EQ(key, c.key) << c.allowed << " " << c.keys;
        EXPECT_EQ(platform::keyboard::QueuedCount(), 0u);
    }
    EXPECT_EQ(Row(1), "");  // nothing written
}

struct LineCase {
    const char* name;
    const char* initial;
    int16_t maxLen;
    const char* keys;
    const char* result;
};

TEST_F(EditorTest, EditLineKeys) {
    // Many scripts open with a cursor key because a character typed first would replace the whole
    // text. In "overwrite at the end of a full field" Ins also serves as that first key; End then
    // puts the cursor in the fifth cell, and "z" steps back and replaces "d".
    const std::vector<LineCase> cases = {
        {"first key replaces", "C:\\OLD", 10, "D<Enter>", "D"},
        {"Home keeps the text", "C:\\OLD  ", 10, "<Home><Enter>", "C:\\OLD"},
        {"Home after End goes to the start", "abc", 10, "<End><Home>z<Enter>", "zabc"},
        {"Enter keeps the text", "abc", 10, "<Enter>", "abc"},
        {"Backspace first is a character", "abc", 10, "<Bksp><Enter>", ""},
        {"End after a first key: end of field", "abc", 5, "x<End>y<Enter>", "x   y"},
        {"End without first key: end of text", "abc", 5, "<End>y<Enter>", "abcy"},
        {"PgDn as End, PgUp as Home", "abc", 5, "<PgDn><PgUp>y<Enter>", "yabc"},
        {"insert in the middle", "abc", 10, "<Home><Right>X<Enter>", "aXbc"},
        {"overwrite in the middle", "abc", 10, "<Home><Right><Ins>X<Enter>", "aXc"},
        {"overwrite appends at the end", "abc", 10, "<End><Ins>XY<Enter>", "abcXY"},
        {"insert into a full field drops the last", "abcd", 4, "<Home>z<Enter>", "zabc"},
        {"insert at the end of a full field", "abcd", 4, "<End>z<Enter>", "abcz"},
        {"overwrite at the end of a full field", "abcd", 4, "<Ins><End>z<Enter>", "abcz"},
        {"Backspace at the end", "abc", 10, "<End><Bksp><Enter>", "ab"},
        {"Backspace at the start does nothing", "abc", 10, "<Home><Bksp><Enter>", "abc"},
        {"Delete at the start", "abc", 10, "<Home><Del><Enter>", "bc"},
        {"Delete at the end of a full field", "abcde", 5, "<End><Del><Enter>", "abcde"},
        {"Left moves back one", "abc", 10, "<End><Left>X<Enter>", "abXc"},
        {"Left stops at the start", "abc", 10, "<Home><Left>z<Enter>", "zabc"},
        {"Right stops after the text", "ab", 10, "<Home><Right><Right><Right>z<Enter>", "abz"},
        {"unknown scan code ignored", "ab", 10, "<Up><Down><Enter>", "ab"},
        {"Escape gives the initial text", "abc", 10, "<End>xyz<Esc>", "abc"},
        {"long initial cut for editing", "abcdefgh", 4, "<Enter>", "abcd"},
        {"Escape gives a long initial whole", "abcdefgh", 4, "<Esc>", "abcdefgh"},
        {"Escape result trimmed too", "ab  ", 10, "<Esc>", "ab"},
        {"control character entered", "ab", 10, "<Home><Tab><Enter>", "\tab"},
    };
    for (const LineCase& c : cases) {
        // Cases that press Ins leave InsertMode switched, so without this a later case would
        // overwrite where it expects to insert.
        SetUp();
        Keys(c.keys);
        // No case expects this text, so a call that failed to assign the result would show.
        PString result = "unset";
        EditLine(result, {.column = 5, .row = 3, .maxLen = c.maxLen, .background = 1, .foreground = 15}, c.initial);
        EXPECT_EQ(result.str(), c.result) << c.name;
        EXPECT_EQ(platform::keyboard::QueuedCount(), 0u) << c.name;
    }
}

TEST_F(EditorTest, InsertModeOutlivesTheCall) {
    Keys("<Ins><Enter>");
    PString result;
    EditLine(result, {.column = 1, .row = 1, .maxLen = 10, .background = 1, .foreground = 15}, "abc");
    EXPECT_FALSE(InsertMode);
    // There is no reset between the two calls: with overwrite still on, "X" replaces "a". Insert
    // mode would give "Xabc".
    Keys("<Home>X<Enter>");
    EditLine(result, {.column = 1, .row = 1, .maxLen = 10, .background = 1, .foreground = 15}, "abc");
    EXPECT_EQ(result.str(), "Xbc");
}

TEST_F(EditorTest, FinalRedrawInCallersBackgroundAndFieldForeground) {
    // Green is the caller's foreground and must not come back at the end, while the caller's black
    // background must.
    screen::SetAttribute(0x02);
    screen::MoveCursor(5, 3);
    screen::PutText("prompt: ");  // the field starts at the cursor: column 13
    screen::MoveCursor(30, 3);
    screen::PutChar('#');  // beyond the field of 10 + 1 cells: untouched
    screen::MoveCursor(13, 3);
    Keys("<End>`4x<Enter>");
    PString result;
    EditLine(result, {.column = 0, .row = 0, .maxLen = 10, .background = 1, .foreground = 15}, "ab");
    EXPECT_EQ(result.str(), "ab`4x");
    // Columns 13 to 30 are 18 cells: three visible characters, 8 spaces that fill the field's 11
    // cells, six untouched blanks and the mark.
    EXPECT_EQ(Row(3, 13, 30, false), "abx" + std::string(8, ' ') + "      #");
    EXPECT_EQ(AttrAt(13, 3), 0x0F);  // white on the caller's black
    EXPECT_EQ(AttrAt(15, 3), 0x04);  // the colour code took effect
    // Column 23 is the field's last cell, 13 + 10. The trailing spaces are written after the
    // colour code, so they carry its red.
    EXPECT_EQ(AttrAt(23, 3), 0x04);
    EXPECT_EQ(AttrAt(24, 3), 0x07);  // outside the field
    EXPECT_EQ(screen::CursorColumn(), 24);
    EXPECT_EQ(platform::video::CurrentCursorShape(), platform::video::CursorShape::Hidden);
}

TEST_F(EditorTest, DeleteAtTheEndOfAFullFieldDrawsNothingOutside) {
    // The field takes columns 1 to 9 and the cursor cell is column 10, so the marks start directly
    // after it.
    screen::MoveCursor(11, 1);
    screen::PutText("##");
    Keys("<End><Del><Enter>");
    PString result;
    EditLine(result, {.column = 1, .row = 1, .maxLen = 9, .background = 0, .foreground = 0}, "abcdefghi");
    EXPECT_EQ(result.str(), "abcdefghi");
    EXPECT_EQ(Row(1), "abcdefghi ##");
}

std::string CaptureWhileEditing(const char* keys, const char* initial) {
    // The scripts contain no Enter, so the child ends while Edit waits for a key and the capture
    // shows the field before the final redraw.
    return CaptureWhenKeysRunOut(keys, [&] {
        PString result;
        EditLine(result, {.column = 3, .row = 2, .maxLen = 5, .background = 1, .foreground = 14}, initial);
    });
}

TEST_F(EditorTest, FieldAndCursorWhileEditing) {
    std::string capture = CaptureWhileEditing("x", "hello");
    // An empty capture stops the test here instead of making substr throw.
    ASSERT_GT(capture.size(), 25u * 81 + 30);
    // A captured text row is 80 characters and a line feed, so row 2 starts at offset 81. After 25
    // such rows comes the cursor line, then the attributes.
    std::string row2 = capture.substr(81, 80);
    EXPECT_EQ(row2.substr(0, 9), "  x      ");  // padded to 5, tail blank
    const std::size_t attrs = 25 * 81 + std::string("cursor 4 2 normal\n").size();
    EXPECT_EQ(capture.substr(25 * 81, 18), "cursor 4 2 normal\n");
    // An attribute row has two hex digits per cell and a line feed, 161 in all. Columns 1 and 2
    // are digits 0 to 3, the six cells of the field digits 4 to 15, and column 9 starts at 16.
    std::string attrRow2 = capture.substr(attrs + 161, 160);
    EXPECT_EQ(attrRow2.substr(0, 4), "0707");
    EXPECT_EQ(attrRow2.substr(4, 12), "1e1e1e1e1e1e");  // yellow on blue: 5 cells and the tail
    EXPECT_EQ(attrRow2.substr(16, 2), "07");
}

// One capture a test: a death test's child on Windows runs its test from the start.
TEST_F(EditorTest, OvertypeCursorWhileEditing) {
    // Ins as the first key keeps the text and the cursor in column 3; only the cursor's shape
    // changes.
    const std::string capture = CaptureWhileEditing("<Ins>", "hi");
    EXPECT_EQ(capture.substr(25 * 81, 17), "cursor 3 2 block\n");
}

TEST_F(EditorTest, EditNumber) {
    struct Case {
        const char* name;
        int16_t maxLen;
        int32_t fallback;
        const char* keys;
        int32_t result;
        const char* shown;
    };
    // In "End does nothing" the cursor stays at the start, so 5 goes in front of "12" and "512" is
    // cut to "51". In "too big for 32 bits" the eleven digits fit the field but not the type, so 9
    // is returned while the digits stay on screen.
    const Case cases[] = {
        {"Enter at once", 2, 2, "<Enter>", 2, "2"},
        {"a digit", 2, 2, "7<Enter>", 7, "7"},
        {"two digits", 2, 2, "42<Enter>", 42, "42"},
        {"third digit does not fit", 2, 2, "123<Enter>", 13, "13"},
        {"emptied field", 2, 2, "<Home><Del><Enter>", 0, "0"},
        {"a letter", 2, 2, "a<Enter>", 2, "a"},
        {"Escape", 2, 12, "5<Esc>", 12, "12"},
        {"End does nothing", 2, 12, "<Home><End>5<Enter>", 51, "51"},
        {"PgDn does nothing", 3, 12, "<PgDn>5<Enter>", 512, "512"},
        {"Right then insert", 3, 12, "<Right>5<Enter>", 152, "152"},
        {"too big for 32 bits", 12, 9, "99999999999<Enter>", 9, "99999999999"},
        {"negative default kept", 3, -5, "<Enter>", -5, "-5"},
    };
    for (const Case& c : cases) {
        SetUp();
        Keys(c.keys);
        int32_t value = EditNumber({.column = 5, .row = 4, .maxLen = c.maxLen, .background = 1, .foreground = 15}, c.fallback);
        EXPECT_EQ(value, c.result) << c.name;
        // Reads maxLen + 1 cells, so the blank cursor cell is checked too: with maxLen 2, "7" must
        // be followed by two spaces and the cursor must end in column 8.
        EXPECT_EQ(Row(4, 5, 5 + c.maxLen, false), std::string(c.shown) + std::string(c.maxLen + 1 - std::string(c.shown).size(), ' ')) << c.name;
        EXPECT_EQ(screen::CursorColumn(), 5 + c.maxLen + 1) << c.name;
    }
}

}  // namespace
}  // namespace console
