/*
 * Tests of the text helpers by tables of input and expected text, and of the chirp by its recorded
 * tones. Texts are compared through str(), with their colour codes still in place unless
 * StripColorCodes is what is tested. The chirp runs without a terminal and on a test clock, so its
 * length can be read from the clock; its pitches are random, so only their ranges and their
 * constant step are checked, for several seeds.
 */
#include "support/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/testing/hooks.h"

namespace support {
namespace {

TEST(FormatTest, NumbersAsText) {
    struct Case {
        int32_t n;
        const char* text;
        const char* grouped;
    };
    // INT32_MIN is included because its positive counterpart does not fit an int32_t: the grouping
    // has to work on the digits as text, not on a negated number.
    const Case cases[] = {
        {0, "0", "0"},
        {7, "7", "7"},
        {100, "100", "100"},
        {999, "999", "999"},
        {1000, "1000", "1,000"},
        {1234, "1234", "1,234"},
        {123456, "123456", "123,456"},
        {1000000, "1000000", "1,000,000"},
        {-42, "-42", "-42"},
        {-1234, "-1234", "-1,234"},
        {-123456, "-123456", "-123,456"},
        {INT32_MIN, "-2147483648", "-2,147,483,648"},
        {INT32_MAX, "2147483647", "2,147,483,647"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumToText(c.n).str(), c.text);
        EXPECT_EQ(GroupDigits(c.n).str(), c.grouped);
    }
}

TEST(FormatTest, TwoDigits) {
    const std::pair<uint16_t, const char*> cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"},
                                                      {12, "12"}, {100, "100"}, {65535, "65535"}};
    for (auto [n, text] : cases) EXPECT_EQ(TwoDigits(n).str(), text);
}

TEST(FormatTest, StripColorCodes) {
    // The cases with "end" stop in the middle of a code, once without the code character and once
    // without the background, and must not read past the text.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"`9MORE", "MORE"},
        {"a`r1b", "ab"},        // three characters for r
        {"a`R1b", "ab"},        // and for R, which the screen treats otherwise
        {"``x", "x"},           // two accents form one code
        {"end`", "end"},
        {"end`r", "end"},
        {"  `![`9MORE`!]", "  [MORE]"},
        {"`r0`c`r1Title", "Title"},
    };
    for (auto [text, visible] : cases) EXPECT_EQ(StripColorCodes(text).str(), visible) << text;
}

TEST(FormatTest, TrimPadCenter) {
    PString s = "abc \t\r\n ";
    TrimRight(s);
    EXPECT_EQ(s.str(), "abc");
    s = PString("   ");
    TrimRight(s);
    EXPECT_EQ(s.str(), "");
    s = PString("x\xb0 ");
    TrimRight(s);
    EXPECT_EQ(s.str(), "x\xb0");  // codes from 128 up stay

    struct Pad {
        const char* text;
        int32_t width;
        const char* padded;
    };
    const Pad pads[] = {{"hello", 8, "hello   "}, {"hello", 5, "hello"}, {"hello", 3, "hello"},
                        {"hi", 0, "hi"}, {"hi", -4, "hi"}};
    for (const Pad& p : pads) {
        PString t = p.text;
        PadRight(t, p.width);
        EXPECT_EQ(t.str(), p.padded);
    }
    PString big;
    PadRight(big, 1000);
    EXPECT_EQ(big.size(), 255u);

    // The visible 70 of 78 leave 8, so 4 spaces go on each side.
    EXPECT_EQ(CenterText(PString(std::string(70, 'x')), 78).str(), "    " + std::string(70, 'x') + "    ");
    EXPECT_EQ(CenterText("`9abc", 9).str(), "   `9abc   ");  // measured without its code
    EXPECT_EQ(CenterText("abcdef", 3).str(), "abcdef");
    EXPECT_EQ(CenterText("abcd", 9).str(), "  abcd  ");  // (9 - 4) / 2 rounds down
    // 50 spaces on each side would make 300 characters.
    EXPECT_EQ(CenterText(PString(std::string(200, 'y')), 300).size(), 255u);  // cut at 255
}

TEST(FormatTest, ClampAndUpperCase) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Clamp(2, 0, 3), 2);
    // The value 2 is first cut to 1 and then raised to 5, since the lower limit is applied last.
    EXPECT_EQ(Clamp(2, 5, 1), 5);  // low above high: low
    EXPECT_EQ(UpperCase("abz AZ 09 .,`\x82\xe1").str(), "ABZ AZ 09 .,`\x82\xe1");
}

TEST(FormatTest, BeepChirpsWithinTheStatedRanges) {
    platform::local_screen::UseNoTerminal();
    platform::SetTestClock(platform::DosDate{2024, 5, 6, 1}, platform::DosTime{12, 0, 0, 0});
    for (uint32_t seed : {0u, 1u, 77u, 123456789u, 0xFFFFFFFFu}) {
        SeedRandom(seed);
        platform::speaker::ClearLog();
        platform::DosTime before = platform::GetTime();
        Beep();
        platform::DosTime after = platform::GetTime();
        std::vector<uint16_t> tones = platform::speaker::Tones();
        // Beep sounds one tone more than its drawn 20 to 39. These asserts also guard the reads of
        // the first two tones below.
        ASSERT_GE(tones.size(), 21u);
        ASSERT_LE(tones.size(), 40u);
        EXPECT_GE(tones[0], 50);
        EXPECT_LE(tones[0], 2049);
        int step = std::abs(tones[1] - tones[0]);
        EXPECT_GE(step, 2);
        EXPECT_LE(step, 31);
        // The difference is taken without its sign, because the pitch turns back each time it
        // reaches or passes the target.
        for (std::size_t i = 1; i < tones.size(); ++i) EXPECT_EQ(std::abs(tones[i] - tones[i - 1]), step);
        // Minutes can be left out: the clock starts at 12:00:00 and five chirps of at most 400 ms
        // end within 2 seconds.
        int elapsed = (after.second - before.second) * 100 + after.hundredths - before.hundredths;
        EXPECT_EQ(elapsed, static_cast<int>(tones.size()));  // 10 ms each
        EXPECT_EQ(platform::speaker::ChirpCount(), 1);
    }
    // The clock is shared by the process, so the fixed time must not outlive this test.
    platform::UseRealClock();
}

}  // namespace
}  // namespace support
