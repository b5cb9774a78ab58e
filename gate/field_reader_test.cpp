/*
 * Checks how fields are split, compared and searched for, mainly through three tables of cases.
 * The splitting and searching tables run both from memory and from a temporary file read in small
 * blocks, and both ways must give the same results; the comparing table runs from memory only.
 * Single tests cover what a table row cannot show: what stays in the window, how blanks count at
 * the end, and a read that fails.
 */
#include "gate/field_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gate {
namespace {

using namespace std::string_literals;

struct FieldCase {
    const char* name;
    std::string input;
    std::vector<std::string> fields;  // every field read before the data runs out
};

// Reads fields until the reader reports that no field is left.
std::vector<std::string> ReadAll(FieldReader& reader) {
    std::vector<std::string> fields;
    std::string field;
    while (ReadField(reader, field) == FieldOutcome::Read) fields.push_back(field);
    return fields;
}

// Worked through for "a\r\r\nb": the first carriage return ends "a" and finds no line feed to
// take, the second ends an empty field and takes the line feed, and "b" runs to the end. Literals
// are split after \x1a because a hex escape would otherwise swallow the letters c, d or b that
// follow. The s suffix keeps the bytes after a \0, which a plain literal would lose.
const std::vector<FieldCase> FieldCases = {
    {"LinesEndedByCrLf", "a\r\nb\r\n", {"a", "b"}},
    {"LeadingBlanksDroppedTrailingKept", "   ab  \r\n", {"ab  "}},
    {"TabsAndLineFeedsDroppedInside", "a\tb\nc\r\n", {"abc"}},
    {"TabIsNotPassedOverLikeABlank", "\t a\r\n", {" a"}},
    {"LineFeedOnlyLinesAreOneField", "a\nb\nc\n", {"abc"}},
    {"CommasSplitALine", "a,b,,c\r\n", {"a", "b", "", "c"}},
    {"CrWithoutLineFeed", "a\rb\r\n", {"a", "b"}},
    {"OnlyOneLineFeedTakenAfterCr", "a\r\n\nb\r\n", {"a", "b"}},
    {"CrCrLfGivesAnEmptyField", "a\r\r\nb", {"a", "", "b"}},
    {"EmptyLine", "\r\n", {""}},
    {"OtherControlBytesKept", "a\x01\0b\x7f\r\n"s, {"a\x01\0b\x7f"s}},
    {"QuoteInsidePlainFieldKept", "a\"b\r\n", {"a\"b"}},
    {"QuotedKeepsCommasTabsAndLineEnds", "\"a,\tb\r\nc\"\r\nx\r\n", {"a,\tb\r\nc", "x"}},
    {"AfterQuoteBlanksTabsLineFeedsThenComma", "\"a\" \t\n ,b\r\n", {"a", "b"}},
    {"AfterQuoteOtherByteLeftForNextRead", "\"a\"b,c", {"a", "b", "c"}},
    {"AfterQuoteCrTakesOneLineFeed", "\"a\"\r\n\nb", {"a", "b"}},
    {"UnclosedQuoteRunsToEnd", "\"ab,c", {"ab,c"}},
    {"EmptyQuoted", "\"\"\r\n", {""}},
    {"CtrlZEndsPlainField", "ab\x1a" "cd\r\n", {"ab"}},
    {"CtrlZEndsQuotedField", "\"ab\x1a" "cd\"", {"ab"}},
    {"CtrlZAfterLineEnd", "a\r\n\x1a" "b\r\n", {"a"}},
    {"BlanksThenEnd", "a\r\n   ", {"a"}},
    {"BlanksThenCtrlZ", "a\r\n  \x1a", {"a"}},
    {"TrailingComma", "a,", {"a"}},
    {"Empty", "", {}},
    {"ResetList", "Credit text 1996\r\n\r\n", {"Credit text 1996", ""}},
    {"FieldLongerThan255", std::string(300, 'x') + "\r\ny", {std::string(300, 'x'), "y"}},
    {"LongFieldsWithControlBytesAndStopsDeepInside",
     std::string(20, 'a') + "\x01" + std::string(20, 'b') + "," + std::string(17, 'c') + "\t" + std::string(30, 'd') +
         "\r\n" + std::string(40, 'e') + "\x1f\r\n",
     {std::string(20, 'a') + "\x01" + std::string(20, 'b'), std::string(17, 'c') + std::string(30, 'd'),
      std::string(40, 'e') + "\x1f"}},
};

class FieldRules : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldRules, ReadsTheFields) {
    FieldReader reader(GetParam().input);
    EXPECT_EQ(ReadAll(reader), GetParam().fields);
    // ReadAll stops on a failed read as well as at the end, so equal fields alone would not prove
    // a clean end.
    EXPECT_EQ(reader.error, platform::DosError::None);
}

// The same fields when the file comes in through DOS reads of a few bytes at a time, so that
// every line end, quote and byte 26 falls on a block boundary somewhere.
TEST_P(FieldRules, ReadsTheSameFieldsBlockByBlock) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vosk-fields-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/LIST.DAT";
    // The stream is a temporary, closed and flushed at the end of this statement, before DosOpen
    // reads the file.
    std::ofstream(path, std::ios::binary) << GetParam().input;
    // Blocks of one byte split every CR LF pair; the other sizes move the cuts to different
    // places.
    for (uint16_t blockSize : {1, 2, 3, 7}) {
        // Opened again for each size, so that every reader starts at the first byte.
        auto file = platform::DosOpen(platform::DosPathOf(path), platform::openmode::Read);
        ASSERT_TRUE(file.ok());
        FieldReader reader(file.value);
        reader.blockSize = blockSize;
        EXPECT_EQ(ReadAll(reader), GetParam().fields) << "blocks of " << blockSize;
        platform::DosClose(file.value);
    }
    std::filesystem::remove_all(pattern);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, FieldRules, testing::ValuesIn(FieldCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FieldRules, NoFieldLeavesCtrlZUnread) {
    const std::string bytes = "a\x1a";
    FieldReader reader(bytes);
    std::string field;
    EXPECT_EQ(ReadField(reader, field), FieldOutcome::Read);
    EXPECT_TRUE(AtEndOfData(reader));
    EXPECT_EQ(ReadField(reader, field), FieldOutcome::NoField);
    // Byte 26 is still in the window after both the end test and the failed attempt to read a
    // field.
    EXPECT_EQ(reader.window, "\x1a");
}

TEST(FieldRules, EndTestDoesNotPassOverBlanks) {
    FieldReader reader(" \r\n");
    EXPECT_FALSE(AtEndOfData(reader));
    FieldReader blanks("  ");
    // Two blanks do not count as the end until a read has passed over them: SkipField consumes
    // both, finds no field, and only then is the end reported.
    EXPECT_FALSE(AtEndOfData(blanks));
    EXPECT_EQ(SkipField(blanks), FieldOutcome::NoField);
    EXPECT_TRUE(AtEndOfData(blanks));
}

TEST(FieldRules, FailedReadIsReported) {
    // This test never opened handle 99, so the first read fails before any byte arrives.
    FieldReader reader(platform::DosHandle{99});
    std::string field;
    EXPECT_EQ(ReadField(reader, field), FieldOutcome::Failed);
    EXPECT_EQ(reader.error, platform::DosError::InvalidHandle);
    // A failed reader also counts as at its end, so a loop that runs until the end stops; the
    // error has to be checked separately.
    EXPECT_TRUE(AtEndOfData(reader));
}

struct MatchCase {
    const char* name;
    std::string input;
    std::string expected;
    bool matches;
};

// The 70000-byte rows go past 65535, so a 16-bit length could not hold them. In LongDiffersAtEnd
// both sides have 70001 bytes and only the last one differs, so the length alone cannot settle it.
const std::vector<MatchCase> MatchCases = {
    {"SameBytes", "Kira Vos\r\n", "Kira Vos", true},
    {"CaseCounts", "Kira vos\r\n", "Kira Vos", false},
    {"EntryIsPrefix", "Kira\r\n", "Kira Vos", false},
    {"EntryIsLonger", "Kira Vos2\r\n", "Kira Vos", false},
    {"TrailingBlankCounts", "Kira Vos \r\n", "Kira Vos", false},
    {"EmptyMatchesEmptyLine", "\r\n", "", true},
    {"EmptyDoesNotMatchText", "x\r\n", "", false},
    {"DroppedTabMatches", "Ki\tra\r\n", "Kira", true},
    {"Long", std::string(70000, 'q') + "\r\n", std::string(70000, 'q'), true},
    {"LongDiffersAtEnd", std::string(70000, 'q') + "r\r\n", std::string(70000, 'q') + "s", false},
};

class FieldMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(FieldMatching, ComparesWholeField) {
    FieldReader reader(GetParam().input);
    // Starts as the wrong answer, so a call that never sets it fails the test.
    bool matches = !GetParam().matches;
    EXPECT_EQ(MatchField(reader, GetParam().expected, matches), FieldOutcome::Read);
    EXPECT_EQ(matches, GetParam().matches);
    // A mismatch must still consume the whole field and its line end, or the next read would start
    // in the middle of it.
    EXPECT_TRUE(AtEndOfData(reader));
}

INSTANTIATE_TEST_SUITE_P(Table, FieldMatching, testing::ValuesIn(MatchCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct FindCase {
    const char* name;
    std::string list;
    std::string expected;
    bool found;
    // Expected whether or not the entry is found: it tells how the scan ended.
    FieldOutcome outcome;
};

// Plain CR LF lines and every other kind of field mixed, so the scan changes between its
// quick and its long way at every kind of boundary.
const std::string MixedList = "Credit 1996\r\n\r\nKira\r\n  Blank Start\r\n\"Vos, Kira\"\r\nOne,Two\r\n"
                              "Ta\tb\r\nLine\nFeed\r\n" + std::string(40, 'L') + "\r\nLast";

// A list that ends right after a field gives Read even when nothing matched. Blanks at the end
// look like one more field to the end test, so a search that reaches them gives NoField.
const std::vector<FindCase> FindCases = {
    {"CreditLine", MixedList, "Credit 1996", true, FieldOutcome::Read},
    {"EmptyLine", MixedList, "", true, FieldOutcome::Read},
    {"PlainLine", MixedList, "Kira", true, FieldOutcome::Read},
    {"BlanksBefore", MixedList, "Blank Start", true, FieldOutcome::Read},
    {"Quoted", MixedList, "Vos, Kira", true, FieldOutcome::Read},
    {"AfterComma", MixedList, "Two", true, FieldOutcome::Read},
    {"TabDropped", MixedList, "Tab", true, FieldOutcome::Read},
    {"LineFeedDropped", MixedList, "LineFeed", true, FieldOutcome::Read},
    {"LongLine", MixedList, std::string(40, 'L'), true, FieldOutcome::Read},
    {"LastWithoutLineEnd", MixedList, "Last", true, FieldOutcome::Read},
    {"Absent", MixedList, "Nobody", false, FieldOutcome::Read},
    {"CaseCounts", MixedList, "kira", false, FieldOutcome::Read},
    {"NotPastByte26", "A\r\n\x1a" "B\r\n", "B", false, FieldOutcome::Read},
    {"BlanksAtTheEnd", "A\r\nB\r\n   ", "C", false, FieldOutcome::NoField},
};

class FieldFinding : public testing::TestWithParam<FindCase> {};

TEST_P(FieldFinding, FindsInMemoryAndBlockByBlock) {
    const FindCase& c = GetParam();
    FieldReader memory(c.list);
    bool found = !c.found;
    EXPECT_EQ(FindField(memory, c.expected, found), c.outcome);
    EXPECT_EQ(found, c.found);

    char pattern[] = "/tmp/vosk-find-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/LIST.DAT";
    std::ofstream(path, std::ios::binary) << c.list;
    // MixedList has 121 bytes: blocks of 1000 bring it in at once, blocks of 17 need eight reads,
    // and the smaller ones cut most lines apart.
    for (uint16_t blockSize : {1, 5, 16, 17, 1000}) {
        auto file = platform::DosOpen(platform::DosPathOf(path), platform::openmode::Read);
        ASSERT_TRUE(file.ok());
        FieldReader reader(file.value);
        reader.blockSize = blockSize;
        // Set to the wrong answer again, as the previous round left the right one here.
        found = !c.found;
        EXPECT_EQ(FindField(reader, c.expected, found), c.outcome) << "blocks of " << blockSize;
        EXPECT_EQ(found, c.found) << "blocks of " << blockSize;
        platform::DosClose(file.value);
    }
    std::filesystem::remove_all(pattern);
}

INSTANTIATE_TEST_SUITE_P(Table, FieldFinding, testing::ValuesIn(FindCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gate
