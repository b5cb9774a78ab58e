#include "common/field_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/files.h"
#include "platform/testing/temp_dir.h"

namespace common {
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
    EXPECT_EQ(reader.error, platform::DosError::None);
}

// The same fields when the file comes in through DOS reads of a few bytes at a time, so that
// every line end, quote and byte 26 falls on a block boundary somewhere.
TEST_P(FieldRules, ReadsTheSameFieldsBlockByBlock) {
    const platform::testing::TempDir dir("vosk-fields-");
    const std::string path = dir / "LIST.DAT";
    platform::testing::WriteFile(path, GetParam().input);
    for (uint16_t blockSize : {1, 2, 3, 7}) {
        auto file = platform::DosOpen(platform::DosPathOf(path), platform::openmode::Read);
        ASSERT_TRUE(file.ok());
        FieldReader reader(file.Value());
        reader.blockSize = blockSize;
        EXPECT_EQ(ReadAll(reader), GetParam().fields) << "blocks of " << blockSize;
        EXPECT_EQ(platform::DosClose(file.Value()), platform::DosError::None);
    }
}

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, FieldRules, testing::ValuesIn(FieldCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FieldRules, NoFieldLeavesCtrlZUnread) {
    const std::string bytes = "a\x1a";
    FieldReader reader(bytes);
    std::string field;
    EXPECT_EQ(ReadField(reader, field), FieldOutcome::Read);
    EXPECT_TRUE(AtEndOfData(reader));
    EXPECT_EQ(ReadField(reader, field), FieldOutcome::NoField);
    EXPECT_EQ(reader.window, "\x1a");
}

TEST(FieldRules, EndTestDoesNotPassOverBlanks) {
    FieldReader reader(" \r\n");
    EXPECT_FALSE(AtEndOfData(reader));
    FieldReader blanks("  ");
    EXPECT_FALSE(AtEndOfData(blanks));
    EXPECT_EQ(SkipField(blanks), FieldOutcome::NoField);
    EXPECT_TRUE(AtEndOfData(blanks));
}

TEST(FieldRules, FailedReadIsReported) {
    FieldReader reader(platform::DosHandle{99});
    std::string field;
    EXPECT_EQ(ReadField(reader, field), FieldOutcome::Failed);
    EXPECT_EQ(reader.error, platform::DosError::InvalidHandle);
    EXPECT_TRUE(AtEndOfData(reader));
}

struct MatchCase {
    const char* name;
    std::string input;
    std::string expected;
    bool matches;
};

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
    bool matches = !GetParam().matches;
    EXPECT_EQ(MatchField(reader, GetParam().expected, matches), FieldOutcome::Read);
    EXPECT_EQ(matches, GetParam().matches);
    EXPECT_TRUE(AtEndOfData(reader));
}

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, FieldMatching, testing::ValuesIn(MatchCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct FindCase {
    const char* name;
    std::string list;
    std::string expected;
    bool found;
    FieldOutcome outcome;
};

// Plain CR LF lines and every other kind of field mixed, so the scan changes between its
// quick and its long way at every kind of boundary.
const std::string MixedList = "Credit 1996\r\n\r\nKira\r\n  Blank Start\r\n\"Vos, Kira\"\r\nOne,Two\r\n"
                              "Ta\tb\r\nLine\nFeed\r\n" + std::string(40, 'L') + "\r\nLast";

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

    const platform::testing::TempDir dir("vosk-find-");
    const std::string path = dir / "LIST.DAT";
    platform::testing::WriteFile(path, c.list);
    for (uint16_t blockSize : {1, 5, 16, 17, 1000}) {
        auto file = platform::DosOpen(platform::DosPathOf(path), platform::openmode::Read);
        ASSERT_TRUE(file.ok());
        FieldReader reader(file.Value());
        reader.blockSize = blockSize;
        found = !c.found;
        EXPECT_EQ(FindField(reader, c.expected, found), c.outcome) << "blocks of " << blockSize;
        EXPECT_EQ(found, c.found) << "blocks of " << blockSize;
        EXPECT_EQ(platform::DosClose(file.Value()), platform::DosError::None);
    }
}

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, FieldFinding, testing::ValuesIn(FindCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the scan against the field rules applied entry by entry ------------------------------

// The gate's scan done the long way: every entry read and compared by the field rules.
FieldOutcome FindByFields(FieldReader& reader, std::string_view expected, bool& found) {
    found = false;
    while (!AtEndOfData(reader)) {
        const FieldOutcome outcome = MatchField(reader, expected, found);
        if (outcome != FieldOutcome::Read || found) return outcome;
    }
    return reader.error == platform::DosError::None ? FieldOutcome::Read : FieldOutcome::Failed;
}

struct ScanAnswer {
    FieldOutcome outcome;
    bool found;
    bool operator==(const ScanAnswer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScanAnswer& a) {
    return out << "outcome " << static_cast<int>(a.outcome) << (a.found ? ", found" : ", not found");
}

ScanAnswer Scan(FieldReader& reader, std::string_view expected, bool byFields) {
    ScanAnswer answer{FieldOutcome::Read, false};
    answer.outcome = byFields ? FindByFields(reader, expected, answer.found) : FindField(reader, expected, answer.found);
    return answer;
}

// A list in a file of its own in a fresh temporary directory, scanned through DOS reads.
struct ListFile {
    platform::testing::TempDir dir{"vosk-scan-"};
    std::string dosPath;

    explicit ListFile(const std::string& bytes) {
        platform::testing::WriteFile(dir / "LIST.DAT", bytes);
        dosPath = platform::DosPathOf(dir / "LIST.DAT");
    }

    ScanAnswer Scan(std::string_view expected, uint16_t blockSize) const {
        auto file = platform::DosOpen(dosPath, platform::openmode::Read);
        if (!file.ok()) return {FieldOutcome::Failed, false};
        FieldReader reader(file.Value());
        reader.blockSize = blockSize;
        const ScanAnswer answer = common::Scan(reader, expected, false);
        EXPECT_EQ(platform::DosClose(file.Value()), platform::DosError::None);
        return answer;
    }
};

const uint16_t ReaderBlock = FieldReader(std::string_view()).blockSize;
// Block sizes that put every kind of boundary inside lines, and the reader's own; a long list
// is read in the larger ones only (a byte at a time it would take seconds).
const std::vector<uint16_t> BlockSizes = {1, 7, 64, 100, 4096, ReaderBlock};
const std::vector<uint16_t> LargeBlockSizes = {100, 4096, ReaderBlock};

// The scan gives the answer of the field rules, in memory and through blocks of every size.
void ExpectRuleAnswers(const std::string& list, const std::vector<std::string>& identities, const std::string& what) {
    const std::vector<uint16_t>& blockSizes = list.size() > 4096 ? LargeBlockSizes : BlockSizes;
    const ListFile file(list);
    ASSERT_FALSE(file.dosPath.empty());
    for (const std::string& identity : identities) {
        FieldReader byFields(list);
        const ScanAnswer want = Scan(byFields, identity, true);
        FieldReader memory(list);
        EXPECT_EQ(Scan(memory, identity, false), want) << what << ", in memory, identity \"" << identity << "\"";
        for (uint16_t blockSize : blockSizes) {
            EXPECT_EQ(file.Scan(identity, blockSize), want)
                << what << ", blocks of " << blockSize << ", identity \"" << identity << "\"";
        }
    }
}

std::vector<std::string> Fields(const std::string& list) {
    FieldReader reader(list);
    return ReadAll(reader);
}

struct ScanCase {
    const char* name;
    std::string list;
    std::vector<std::string> identities;
};

const std::string LongName(40000, 'n');

const std::vector<ScanCase> ScanCases = {
    {"ResetList", "Credit 1996\r\n\r\n", {"Credit 1996", "", "Credit", "x"}},
    {"LastLineWithoutLineEnd", "a\r\nbb\r\nccc", {"ccc", "cc", "bb", ""}},
    {"EmptyLastLineWithoutLineEnd", "a\r\n\r", {"", "a"}},
    {"EndsInByte26", "a\r\nbb\r\n\x1a" "ccc\r\n", {"bb", "ccc", ""}},
    {"BlanksOnlyRest", "a\r\nbb\r\n   ", {"bb", "zz", ""}},
    {"BlanksThenByte26", "a\r\nbb\r\n  \x1a", {"zz"}},
    {"LinesThatAreNotOneEntry", MixedList, {"Kira", "Blank Start", "Vos, Kira", "Vos", "Two", "One,Two", "Tab", "Ta\tb",
                                            "LineFeed", "Line", "Last", "Nobody", "\"Vos"}},
    {"IdentityWithLineEnds", "a\r\nb\r\n\"a\r\nb\"\r\n", {"a\r\nb", "a\r\n", "\r\n"}},
    {"IdentityLongerThanABlock", "a\r\n" + LongName + "\r\nb\r\n", {LongName, LongName + "n", LongName.substr(1), "b"}},
    {"QuotedLinesRunOn", "x\r\n\"a\r\nb\r\nc\"\r\nb\r\n", {"b", "c", "a\r\nb\r\nc"}},
};

class ScanAgreement : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanAgreement, GivesTheAnswerOfTheFieldRules) {
    ExpectRuleAnswers(GetParam().list, GetParam().identities, GetParam().name);
}

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, ScanAgreement, testing::ValuesIn(ScanCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Plain lines around the reader's block boundary, shifted byte by byte, so that the boundary
// falls at each byte of the lines there, line ends included; every line near it is looked for.
TEST(ScanAgreement, LinesAcrossTheBlockBoundary) {
    const size_t block = ReaderBlock;
    for (size_t shift = 0; shift < 30; ++shift) {
        std::string list = std::string(shift, 's') + "\r\n";
        std::vector<std::string> identities;
        char name[40];
        for (int i = 0; list.size() < block + 200; ++i) {
            std::snprintf(name, sizeof name, "Player %04d of the board", i);
            if (list.size() + 100 > block && identities.size() < 6) identities.push_back(name);
            list += name;
            list += "\r\n";
        }
        identities.push_back("Player 9999 of the board");
        ExpectRuleAnswers(list, identities, "shifted by " + std::to_string(shift));
    }
}

// Random lists: lines of random lengths from a small alphabet (so that many lines have the
// same length and almost the same bytes), now and then a byte that the field rules treat
// specially, and every kind of ending. Looked for: entries, lines, near misses, the empty
// identity and identities that hold line ends or commas.
std::string RandomLine(std::mt19937& rng) {
    std::uniform_int_distribution<int> percent(0, 99);
    const size_t length = percent(rng) < 3 ? 100 + rng() % 300 : rng() % 12;
    std::string line;
    for (size_t i = 0; i < length; ++i) line += "ab a"[rng() % 4];
    if (line.empty() || percent(rng) >= 8) return line + "\r\n";
    const size_t at = rng() % line.size();
    switch (rng() % 9) {
        case 0: line[at] = ','; break;
        case 1: line[at] = '\t'; break;
        case 2: line.insert(0, " "); break;
        case 3: line.insert(0, "\""); break;
        case 4: line[at] = '"'; break;
        case 5: return line + "\n";
        case 6: return line + "\r";
        case 7: return line + "\r\r\n";
        default: if (percent(rng) < 20) line[at] = '\x1a'; break;
    }
    return line + "\r\n";
}

std::string RandomList(std::mt19937& rng, std::vector<std::string>& lines) {
    std::string list;
    const size_t count = rng() % 4 == 0 ? 2000 + rng() % 2000 : rng() % 60;
    for (size_t i = 0; i < count; ++i) {
        lines.push_back(RandomLine(rng));
        list += lines.back();
    }
    switch (rng() % 8) {
        case 0: list += "ab"; break;
        case 1: list += "   "; break;
        case 2: list += "\x1a" "ab\r\n"; break;
        case 3: list += " \x1a"; break;
        default: break;
    }
    return list;
}

TEST(ScanAgreement, RandomListsGiveTheAnswerOfTheFieldRules) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> lines;
        const std::string list = RandomList(rng, lines);
        const std::vector<std::string> fields = Fields(list);
        std::vector<std::string> identities = {"", "no such player"};
        for (int i = 0; i < 3 && !fields.empty(); ++i) {
            identities.push_back(fields[rng() % fields.size()]);
            std::string near = fields[rng() % fields.size()];
            if (!near.empty()) near[rng() % near.size()] ^= 0x20;
            identities.push_back(near);
        }
        if (!fields.empty()) identities.push_back(fields.back());
        if (lines.size() >= 2) {
            const size_t i = rng() % (lines.size() - 1);
            identities.push_back(lines[i] + lines[i + 1].substr(0, lines[i + 1].size() / 2));
            identities.push_back(lines[i].substr(0, lines[i].find_first_of("\r\n")));
        }
        ExpectRuleAnswers(list, identities, "round " + std::to_string(round));
    }
}

TEST(ScanAgreement, FailedReadIsReportedLikeTheFieldRules) {
    FieldReader fast(platform::DosHandle{99});
    FieldReader slow(platform::DosHandle{99});
    const ScanAnswer want = Scan(slow, "x", true);
    EXPECT_EQ(want.outcome, FieldOutcome::Failed);
    EXPECT_EQ(Scan(fast, "x", false), want);
    EXPECT_EQ(fast.error, platform::DosError::InvalidHandle);
}

}  // namespace
}  // namespace common
