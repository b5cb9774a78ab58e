#include "platform/posix/terminal_type.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/temp_dir.h"

namespace platform::posix::terminal {





namespace {

// A compiled terminfo entry: header, names, booleans, numbers, then the string offsets, of
// which the eleventh is the cursor address.
std::string Entry(int magic, int stringCount, int cursorAddress) {
    std::string bytes;
    auto put = [&](int value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    };
    const std::string names = "t|test";
    put(magic);
    put(static_cast<int>(names.size()) + 1);
    put(3);  // booleans: the numbers then start on an odd byte and are padded
    put(2);
    put(stringCount);
    put(0);
    bytes += names + '\0';
    bytes += std::string(3, '\1');
    if (bytes.size() % 2 != 0) bytes += '\0';
    for (int i = 0; i < 2 * (magic == 01036 ? 2 : 1); ++i) put(80);
    for (int i = 0; i < stringCount; ++i) put(i == 10 ? cursorAddress : 0);
    return bytes;
}

TEST(TerminalTypeTest, CursorAddressFromTerminfoEntry) {
    EXPECT_EQ(EntryHasCursorAddress(Entry(0432, 20, 4)), true);
    EXPECT_EQ(EntryHasCursorAddress(Entry(01036, 20, 4)), true);
    EXPECT_EQ(EntryHasCursorAddress(Entry(0432, 20, -1)), false);
    EXPECT_EQ(EntryHasCursorAddress(Entry(0432, 20, -2)), false);
    EXPECT_EQ(EntryHasCursorAddress(Entry(0432, 10, 4)), false);  // too few strings to hold it
    EXPECT_EQ(EntryHasCursorAddress(Entry(0433, 20, 4)), std::nullopt);
    EXPECT_EQ(EntryHasCursorAddress(Entry(0432, 20, 4).substr(0, 20)), std::nullopt);
}

TEST(TerminalTypeTest, DumbOrUnsetCannotPlaceTheCursor) {
    EXPECT_FALSE(CanPlaceCursor(nullptr));
    EXPECT_FALSE(CanPlaceCursor(""));
    EXPECT_FALSE(CanPlaceCursor("dumb"));
    EXPECT_TRUE(CanPlaceCursor("xterm"));
    EXPECT_TRUE(CanPlaceCursor("no-such-terminal-type"));  // unknown: the common ANSI kind
}

// The entry is looked up in $TERMINFO first, by first letter or by its code in hexadecimal.
TEST(TerminalTypeTest, TypeWithoutCursorAddressInTheDatabase) {
    const testing::TempDir temp("vosk-terminfo-");
    const std::filesystem::path dir = temp.path();
    std::filesystem::create_directories(dir / "g");
    std::filesystem::create_directories(dir / "70");
    std::ofstream(dir / "g" / "glasstty", std::ios::binary) << Entry(0432, 20, -1);
    std::ofstream(dir / "70" / "paper", std::ios::binary) << Entry(0432, 20, -1);
    std::ofstream(dir / "g" / "glassplus", std::ios::binary) << Entry(0432, 20, 4);
    const char* old = std::getenv("TERMINFO");
    const std::string saved = old != nullptr ? old : "";
    setenv("TERMINFO", dir.c_str(), 1);
    EXPECT_FALSE(CanPlaceCursor("glasstty"));
    EXPECT_FALSE(CanPlaceCursor("paper"));
    EXPECT_TRUE(CanPlaceCursor("glassplus"));
    if (old != nullptr) setenv("TERMINFO", saved.c_str(), 1); else unsetenv("TERMINFO");
}

}  // namespace
}  // namespace platform::posix::terminal
