#include "common/list_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

using namespace std::string_literals;

struct MeasureCase {
    const char* name;
    std::string bytes;
    size_t length;
    size_t special;
};

const std::vector<MeasureCase> MeasureCases = {
    {"Empty", "", 0, NoLine},
    {"AllPlain", "ab\r\ncd\r\n", 8, NoLine},
    {"EmptyLines", "\r\n\r\n", 4, NoLine},
    {"LastLineNotWhole", "ab\r\ncd", 4, NoLine},
    {"CarriageReturnAsLastByte", "ab\r\ncd\r", 4, NoLine},
    {"BlankAndQuoteInsideALine", "a b\"\r\nc \r\n", 10, NoLine},
    {"OtherControlBytes", "a\x01\x7f\xff\r\n", 6, NoLine},
    {"Comma", "ab\r\nc,d\r\n", 4, 5},
    {"Tab", "ab\r\nc\td\r\n", 4, 5},
    {"Byte26", "ab\r\ncd\x1a\r\n", 4, 6},
    {"LineFeedAlone", "ab\r\ncd\nef\r\n", 4, 6},
    {"CarriageReturnAlone", "ab\r\ncd\ref\r\n", 4, 6},
    {"CarriageReturnTwice", "ab\r\r\n", 0, 2},
    {"LineFeedFirst", "\nab\r\n", 0, 0},
    {"BlankFirst", " ab\r\n", 0, 0},
    {"BlankAtLineStart", "ab\r\n cd\r\n", 4, 4},
    {"QuoteAtLineStart", "ab\r\n\"cd\"\r\n", 4, 4},
};

class PlainLineMeasure : public testing::TestWithParam<MeasureCase> {};

TEST_P(PlainLineMeasure, StopsAtTheFirstSpecialByte) {
    LineSearch absent = StartLineSearch("absent");
    for (const PlainLines& plain : {MeasurePlainLines(GetParam().bytes), ScanPlainLines(GetParam().bytes, absent)}) {
        EXPECT_EQ(plain.length, GetParam().length);
        EXPECT_EQ(plain.special, GetParam().special);
        EXPECT_EQ(plain.match, NoLine);
    }
}

void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, PlainLineMeasure, testing::ValuesIn(MeasureCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Lines of 0 to 12 letters after a first line of `shift` letters, long enough that the vector
// loop, its last step and the bytes after it are all reached; `starts` gets each line's offset.
std::string PlainText(size_t shift, size_t lines, std::vector<size_t>& starts) {
    std::string text = std::string(shift, 's') + "\r\n";
    for (size_t i = 0; i < lines; ++i) {
        starts.push_back(text.size());
        text += std::string(i * 7 % 13, static_cast<char>('a' + i % 26)) + "\r\n";
    }
    return text;
}

struct Change {
    const char* what;
    size_t at;
    char byte;
    size_t special;
};

// Every kind of special byte, in one line: at its start, in its line end, before its line end.
std::vector<Change> ChangesOfLine(size_t start, size_t cr) {
    std::vector<Change> changes = {
        {"blank first", start, ' ', start},
        {"quote first", start, '"', start},
        {"line feed alone", cr, 'x', cr + 1},
        {"carriage return alone", cr + 1, 'x', cr},
    };
    for (char byte : {',', '\t', '\x1a'}) {
        if (cr > start) changes.push_back({"comma, tab or 26", cr - 1, byte, cr - 1});
    }
    return changes;
}

// Each kind of special byte put into every line in turn, the whole text shifted byte by byte:
// the scan reports that byte and stops at the start of its line, wherever it falls in the
// steps of the vector loop or after them, with or without an identity searched for (the one
// here ends like some lines of its length, so candidates are met on the way).
TEST(PlainLineMeasure, FindsEachKindOfSpecialByteAtEveryOffset) {
    for (size_t shift = 0; shift < 64; ++shift) {
        std::vector<size_t> starts;
        const std::string base = PlainText(shift, 40, starts);
        for (size_t line = 0; line + 1 < starts.size(); ++line) {
            for (const Change& change : ChangesOfLine(starts[line], starts[line + 1] - 2)) {
                std::string bytes = base;
                bytes[change.at] = change.byte;
                LineSearch absent = StartLineSearch("xbbbbbb");
                for (const PlainLines& plain : {MeasurePlainLines(bytes), ScanPlainLines(bytes, absent)}) {
                    EXPECT_EQ(plain.special, change.special) << change.what << " in line " << line << ", shift " << shift;
                    EXPECT_EQ(plain.length, starts[line]) << change.what << " in line " << line << ", shift " << shift;
                }
            }
        }
        LineSearch absent = StartLineSearch("xbbbbbb");
        for (const PlainLines& whole : {MeasurePlainLines(base), ScanPlainLines(base, absent)}) {
            EXPECT_EQ(whole.special, NoLine);
            EXPECT_EQ(whole.length, base.size());
            EXPECT_EQ(whole.match, NoLine);
        }
    }
}

struct FindCase {
    const char* name;
    std::string lines;
    std::string identity;
    size_t end;  // just past the matching line
};

const std::string Names = "Kira Vos\r\nVos\r\n\r\nKira\"s\r\nKirA Vos\r\nLast\r\n";

const std::vector<FindCase> FindCases = {
    {"FirstLine", Names, "Kira Vos", 10},
    {"LaterLine", Names, "Vos", 15},
    {"LastLine", Names, "Last", Names.size()},
    {"QuoteInside", Names, "Kira\"s", 25},
    {"EmptyIdentityOnEmptyLine", Names, "", 17},
    {"EmptyIdentityOnFirstLine", "\r\nx\r\n", "", 2},
    {"EmptyIdentityWithoutEmptyLine", "a\r\nb\r\n", "", NoLine},
    {"CaseCounts", "kira vos\r\n", "Kira Vos", NoLine},
    {"PrefixOfALine", "Kira Voss\r\n", "Kira Vos", NoLine},
    {"SuffixOfALine", "xKira Vos\r\n", "Kira Vos", NoLine},
    {"IdentityOverTwoLines", "a\r\nb\r\n", "a\r\nb", NoLine},
    {"IdentityWithLineEnd", "a\r\nb\r\n", "b\r\n", NoLine},
    {"IdentityWithComma", "a,b\r\n", "a,b", NoLine},
    {"IdentityFirstBlank", "x\r\n", " x", NoLine},
    {"LongerThanTheLines", Names, std::string(100, 'K'), NoLine},
    {"UnfinishedLastLine", "a\r\nKira\r", "Kira", 8},
    {"UnfinishedFirstLine", "Kira\r", "Kira", 5},
    {"CarriageReturnAloneAfterIt", "a\r\nKira\rb\r\n", "Kira", 8},
    {"AfterASpecialByte", "a,\r\nKira\r\n", "Kira", NoLine},
    {"Empty", "", "", NoLine},
};

class PlainLineFind : public testing::TestWithParam<FindCase> {};

TEST_P(PlainLineFind, FindsTheWholeLine) {
    LineSearch search = StartLineSearch(GetParam().identity);
    EXPECT_EQ(ScanPlainLines(GetParam().lines, search).match, GetParam().end);
}

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, PlainLineFind, testing::ValuesIn(FindCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Many lines as long as the identity, differing from it in one byte somewhere, then the
// identity itself: the probe moves from byte to byte and the identity is still found, at every
// line position of the vector loop and of the bytes after it.
TEST(PlainLineFind, FindsTheIdentityAmongLinesOfItsLength) {
    const std::string identity = "Player 0001234 of the board";
    for (size_t before = 0; before < 90; before += 7) {
        std::string lines;
        for (size_t i = 0; i < before; ++i) {
            std::string other = identity;
            other[i * 5 % other.size()] ^= 0x01;
            lines += other + "\r\n";
        }
        lines += identity + "\r\n";
        const size_t end = lines.size();
        for (size_t after = 0; after < 3; ++after) lines += "Player 000123" + std::to_string(after) + " of the board\r\n";
        LineSearch search = StartLineSearch(identity);
        EXPECT_EQ(ScanPlainLines(lines, search).match, end) << before << " lines before";
        std::string absent = identity;
        absent.back() = 'D';
        LineSearch missing = StartLineSearch(absent);
        const PlainLines plain = ScanPlainLines(lines, missing);
        EXPECT_EQ(plain.match, NoLine) << before << " lines before";
        EXPECT_EQ(plain.length, lines.size()) << before << " lines before";
    }
}

}  // namespace
}  // namespace common
