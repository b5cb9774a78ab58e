#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/internal/local_screen.h"
#include "platform/internal/terminal_decoder.h"
#include "platform/testing/hooks.h"

namespace platform::keyboard {
namespace {

// Treats `bytes` as one burst of typing followed by silence. Without the final time-out call a
// lone Escape would stay pending and give no code.
std::vector<int> Decode(std::string_view bytes, bool* repaint = nullptr) {
    Decoder decoder;
    DecodeOutput out;
    for (char c : bytes) DecodeByte(decoder, static_cast<uint8_t>(c), out);
    DecodeTimeout(decoder, out);  // the pause after the key press
    if (repaint != nullptr) *repaint = out.repaint;
    return std::vector<int>(out.codes.begin(), out.codes.end());
}

struct DecodeCase {
    // Only a label for the failure message; the decoder is never told which terminal it serves.
    const char* terminal;
    // Ends at the first NUL, so input that contains NUL bytes cannot go through this table.
    const char* bytes;
    std::vector<int> codes;
};

// Shift and Ctrl forms must give the plain key: "\x1b[1;5D" decodes to 0, 75, just as "\x1b[D"
// does.
TEST(KeyDecoderTest, EveryCommonFormGivesThePcCodes) {
    const std::vector<DecodeCase> cases = {
        {"xterm", "\x1b[A", {0, 72}},        {"xterm", "\x1b[B", {0, 80}},
        {"xterm", "\x1b[C", {0, 77}},        {"xterm", "\x1b[D", {0, 75}},
        {"xterm", "\x1b[H", {0, 71}},        {"xterm", "\x1b[F", {0, 79}},
        {"xterm", "\x1b[2~", {0, 82}},       {"xterm", "\x1b[3~", {0, 83}},
        {"xterm", "\x1b[5~", {0, 73}},       {"xterm", "\x1b[6~", {0, 81}},
        {"xterm ctrl", "\x1b[1;5D", {0, 75}}, {"xterm shift", "\x1b[1;2H", {0, 71}},
        {"xterm ctrl", "\x1b[3;5~", {0, 83}}, {"xterm", "\x1bOP", {0, 59}},
        {"xterm app", "\x1bOA", {0, 72}},    {"xterm app", "\x1bOB", {0, 80}},
        {"xterm app", "\x1bOC", {0, 77}},    {"xterm app", "\x1bOD", {0, 75}},
        {"xterm app", "\x1bOH", {0, 71}},    {"xterm app", "\x1bOF", {0, 79}},
        {"xterm keypad", "\x1bOp", {'0'}},   {"xterm keypad", "\x1bOM", {13}},
        {"tmux", "\x1b[1~", {0, 71}},        {"tmux", "\x1b[4~", {0, 79}},
        {"screen", "\x1bOA", {0, 72}},       {"screen", "\x1b[1~", {0, 71}},
        {"putty", "\x1b[1~", {0, 71}},       {"putty", "\x1b[4~", {0, 79}},
        {"putty", "\x1b[11~", {0, 59}},      {"rxvt", "\x1b[7~", {0, 71}},
        {"rxvt", "\x1b[8~", {0, 79}},        {"rxvt shift", "\x1b[7$", {0, 71}},
        {"rxvt ctrl", "\x1b[8^", {0, 79}},   {"linux", "\x1b[[A", {0, 59}},
        {"linux", "\x1b[[E", {0, 63}},       {"linux", "\x1b[3~", {0, 83}},
        {"any", "\x1b[24~", {0, 134}},
    };
    // Every entry starts with the Escape byte; `+ 1` skips it so that a failure message does not
    // send a live control sequence to the terminal.
    for (const DecodeCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.terminal << " " << (c.bytes + 1);
}

// Characters arrive as UTF-8 and leave as CP437: C3 A9 is U+00E9, which is code 130. A character
// without a CP437 code, a broken UTF-8 sequence or an unknown escape sequence gives nothing, and
// the key after it must survive.
TEST(KeyDecoderTest, PlainBytesEscapeAndUtf8) {
    const std::vector<DecodeCase> cases = {
        {"backspace", "\x7f", {8}},
        {"ctrl-h", "\x08", {8}},
        {"enter", "\r", {13}},
        {"letter", "a", {'a'}},
        {"tab", "\t", {9}},
        {"lone escape", "\x1b", {27}},
        {"two escapes", "\x1b\x1b", {27, 27}},
        {"alt-x", "\x1bx", {'x'}},
        {"escape then bracket", "\x1b[", {27, '['}},
        {"e acute", "\xc3\xa9", {130}},
        {"u umlaut", "\xc3\xbc", {129}},
        {"light shade", "\xe2\x96\x91", {176}},
        {"euro: no code", "\xe2\x82\xac", {}},
        {"emoji: no code", "\xf0\x9f\x98\x80", {}},
        {"stray continuation", "\xa9z", {'z'}},
        {"cut utf-8", "\xc3z", {'z'}},
        {"unknown sequence", "\x1b[200~", {}},
        {"two keys at once", "\x1b[A\x1bOBq", {0, 72, 0, 80, 'q'}},
    };
    for (const DecodeCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.terminal;
}

// A NUL from the terminal would otherwise turn the key after it into a scan code.
TEST(KeyDecoderTest, NulGivesNoCodeAndLeavesTheNextKeyAlone) {
    // The explicit length 6 keeps the NULs in the view. 'H' is 72, the scan code of Up, so a 0 let
    // through before it would be read as the Up key.
    EXPECT_EQ(Decode(std::string_view("\0H\0\0q\0", 6)), (std::vector<int>{'H', 'q'}));
}

TEST(KeyDecoderTest, CtrlLAsksForRepaintAndIsNoKey) {
    bool repaint = false;
    EXPECT_EQ(Decode("\x0c", &repaint), std::vector<int>{});
    EXPECT_TRUE(repaint);
}

TEST(KeyDecoderTest, EscapeWaitsForTheTimeOut) {
    Decoder decoder;
    DecodeOutput out;
    DecodeByte(decoder, 27, out);
    EXPECT_TRUE(out.codes.empty());  // could still become a sequence
    DecodeTimeout(decoder, out);
    EXPECT_EQ(std::vector<int>(out.codes.begin(), out.codes.end()), std::vector<int>{27});
    // The first time-out emptied the pending bytes, so a second one must not give Escape again.
    DecodeTimeout(decoder, out);
    EXPECT_EQ(out.codes.size(), 1u);
}

class KeyQueueTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ResetForTests(); }
};

// Cursor keys and Del take two reads each, the others one. The line break after <Enter> gives no
// code, and <lt> stands for the '<' that would otherwise open a token.
TEST_F(KeyQueueTest, ScriptTokensBecomeCodesOneAtATime) {
    ASSERT_TRUE(QueueScript("a<Enter>\n<Home><lt><Esc><Bksp><Tab><Del><Down>"));
    std::vector<int> codes;
    while (QueuedCount() > 0) codes.push_back(ReadKey());
    EXPECT_EQ(codes, (std::vector<int>{'a', 13, 0, 71, '<', 27, 8, 9, 0, 83, 0, 80}));
}

// The wait takes effect when the key after it is read, not when the script is queued: the clock
// still shows second 0 after 'x', and 1500 ms later, at 'y', it shows 1 second and 50 hundredths.
TEST_F(KeyQueueTest, WaitAdvancesTheClockBeforeTheNextKey) {
    SetTestClock(DosDate{2024, 1, 2, 2}, DosTime{10, 0, 0, 0});
    ASSERT_TRUE(QueueScript("x<Wait:1500>y"));
    EXPECT_EQ(ReadKey(), 'x');
    EXPECT_EQ(GetTime().second, 0);
    EXPECT_EQ(ReadKey(), 'y');
    EXPECT_EQ(GetTime().second, 1);
    EXPECT_EQ(GetTime().hundredths, 50);
    UseRealClock();
}

// One case each for a name that is not known, a token that is never closed and a wait that is not
// a number.
TEST_F(KeyQueueTest, UnknownTokensAreRejected) {
    EXPECT_FALSE(QueueScript("<F13>"));
    EXPECT_FALSE(QueueScript("<Enter"));
    EXPECT_FALSE(QueueScript("<Wait:x>"));
}

TEST_F(KeyQueueTest, RunningDryEndsTheProgram) {
    // The block runs in a child process, so its exit leaves the test program running. The first
    // read takes 'k'; the second finds a queue that was in use and is now empty.
    EXPECT_EXIT(
        {
            QueueKeys("k");
            ReadKey();
            ReadKey();
        },
        ::testing::ExitedWithCode(3), "key script exhausted");
}

}  // namespace
}  // namespace platform::keyboard
