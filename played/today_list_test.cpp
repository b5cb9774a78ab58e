/*
 * Checks how the list's bytes become entries, how an entry is cut out of them and how an identity
 * is shown. The first two table tests put the reset's opening lines before most of their cases, so
 * that skipping those lines is tested along with the fields. All of it works on strings in memory,
 * without a list file or a lock.
 */
#include "played/today_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/played_list.h"
#include "played/played.h"

namespace played {
namespace {

// Two entries, the credit text and an empty one, so the first player after them has index 2.
const std::string Opening = std::string(common::CreditText) + "\r\n\r\n";

std::vector<std::string> Players(const TodayList& list) {
    std::vector<std::string> names;
    for (size_t i = list.opening; i < list.entries.size(); ++i) names.push_back(list.entries[i].identity);
    return names;
}

// The entries are the gate's fields: quotes, commas, tabs and line feeds, a byte 26 and
// what follows it, read as the gate reads them.
TEST(TodayList, EntriesAreTheGatesFields) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t opening;
        std::vector<std::string> players;
        bool breaksOff;
    };
    // Expected back whole, so a reader that cut identities at a shorter length would fail.
    const std::string longName(300, 'L');
    // Two cases differ only in how the data ends: "Bo" without a line end is still an entry, while
    // three blanks without one set breaksOff. In the tab case the tab and line feed inside the
    // name vanish and leave "Ann", and a quote after a tab does not open a quoted field, so its
    // quotes stay.
    const std::vector<Case> cases = {
        {"after the reset", Opening, 2, {}, false},
        {"plain, quoted, comma, long", Opening + "Ann\r\n\"Vos, Kira\"\r\nBo,Cy\r\n" + longName + "\r\n", 2,
         {"Ann", "Vos, Kira", "Bo", "Cy", longName}, false},
        {"tab and line feed dropped, quote after a tab", Opening + "A\tn\nn\r\n\t\"Q\"uote\r\n", 2, {"Ann", "\"Q\"uote"}, false},
        {"byte 26 ends the data", Opening + "Dee\r\n\x1aHidden\r\n", 2, {"Dee"}, false},
        {"last line without its end", Opening + "Ann\r\nBo", 2, {"Ann", "Bo"}, false},
        {"blanks at the end", Opening + "Ann\r\n   ", 2, {"Ann"}, true},
        {"no reset lines", "Ann\r\nBo\r\n", 0, {"Ann", "Bo"}, false},
        {"credit text alone", std::string(common::CreditText) + "\r\nAnn\r\n", 1, {"Ann"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TodayList list = ReadTodayList(c.bytes);
        EXPECT_EQ(list.opening, c.opening);
        EXPECT_EQ(Players(list), c.players);
        EXPECT_EQ(list.breaksOff, c.breaksOff);
    }
}

// What is left reads as the other entries, and every byte but the forgotten entry's stays.
TEST(TodayList, ForgettingTakesOutOnlyThatEntrysBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string identity;
        std::string left;
    };
    const std::string rest = "Ann\r\n\"Vos, Kira\"\r\nBo,Cy\r\nZed\r\n";
    // An entry goes together with what ended it. Without "Cy" and its line end the comma after Bo
    // comes to stand before Zed, giving "Bo,Zed", which still reads as two entries. In the last
    // case the blanks before the second Ann go with her.
    const std::vector<Case> cases = {
        {"first", Opening + rest, "Ann", Opening + "\"Vos, Kira\"\r\nBo,Cy\r\nZed\r\n"},
        {"in quotes", Opening + rest, "Vos, Kira", Opening + "Ann\r\nBo,Cy\r\nZed\r\n"},
        {"before a comma", Opening + rest, "Bo", Opening + "Ann\r\n\"Vos, Kira\"\r\nCy\r\nZed\r\n"},
        {"after a comma", Opening + rest, "Cy", Opening + "Ann\r\n\"Vos, Kira\"\r\nBo,Zed\r\n"},
        {"last, before a byte 26", Opening + rest + "\x1a" + "Zed\r\n", "Zed",
         Opening + "Ann\r\n\"Vos, Kira\"\r\nBo,Cy\r\n\x1a" + "Zed\r\n"},
        {"twice", Opening + "Ann\r\nBo\r\n  Ann\r\n", "Ann", Opening + "Bo\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TodayList list = ReadTodayList(c.bytes);
        const std::vector<size_t> found = FindPlayer(list, c.identity);
        // Without a match WithoutEntries would return the bytes unchanged, so the test stops here
        // with the plainer failure.
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(WithoutEntries(c.bytes, list, found), c.left);
    }
}

// Compared as the gate compares: the same bytes; and the reset's own lines are no player's.
TEST(TodayList, OnlyTheSameBytesOfAPlayerMatch) {
    // The blank after Ann belongs to the identity, and case counts. The empty identity does stand
    // in the list at index 1, but as one of the opening entries, so it is not found.
    const TodayList list = ReadTodayList(Opening + "Ann \r\nbo\r\n");
    EXPECT_TRUE(FindPlayer(list, "Ann").empty());
    EXPECT_EQ(FindPlayer(list, "Ann "), std::vector<size_t>{2});
    EXPECT_TRUE(FindPlayer(list, "Bo").empty());
    EXPECT_TRUE(FindPlayer(list, "").empty());
    EXPECT_TRUE(FindPlayer(list, common::CreditText).empty());
}

TEST(TodayList, ControlBytesAreShownAsEscapes) {
    EXPECT_EQ(Shown("Kira Vos"), "Kira Vos");
    // Each control byte becomes four characters, while the backslash at the end stays as it is.
    EXPECT_EQ(Shown("a\r\nb\x1b[2J\x7f\\"), "a\\x0D\\x0Ab\\x1B[2J\\x7F\\");
    EXPECT_EQ(Shown("\xc3\xa9"), "\xc3\xa9");
}

}  // namespace
}  // namespace played
