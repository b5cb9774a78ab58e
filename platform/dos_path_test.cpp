/*
 * Checks the path functions with tables of names and expected results, without touching the file
 * system. Parsing is tested alone first; the test of dots then feeds parsed names into
 * ApplyDosPath, so it covers the two steps together.
 */
#include "platform/internal/dos_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A drive of 0 means that the name gave none. A bad drive letter also leaves it at 0 and sets
// badDrive instead.
struct ParseCase {
    const char* name;
    char drive;
    bool badDrive;
    bool absolute;
    std::vector<std::string> parts;
};

TEST(DosPathTest, ParsesDriveSeparatorsAndComponents) {
    // The parts are expected as written, with "INFO.3 " keeping its blank and the dots still in
    // place, because parsing resolves nothing.
    const std::vector<ParseCase> cases = {
        {"C:\\DOORS\\VOSK\\VOSKCFG.EXE", 'C', false, true, {"DOORS", "VOSK", "VOSKCFG.EXE"}},
        {"d:/a/b", 'D', false, true, {"a", "b"}},
        {"C:MAIL", 'C', false, false, {"MAIL"}},
        {"C:", 'C', false, false, {}},
        {"C:\\", 'C', false, true, {}},
        {"\\", 0, false, true, {}},
        {"", 0, false, false, {}},
        {"INFO.3 ", 0, false, false, {"INFO.3 "}},
        {"a\\\\b//c\\", 0, false, false, {"a", "b", "c"}},
        {"..\\x\\.\\y", 0, false, false, {"..", "x", ".", "y"}},
        {"1:\\X", 0, true, true, {"X"}},
        {"VOSKGRDG.DAT", 0, false, false, {"VOSKGRDG.DAT"}},
    };
    for (const ParseCase& c : cases) {
        DosPath p = ParseDosPath(c.name);
        EXPECT_EQ(p.drive, c.drive) << c.name;
        EXPECT_EQ(p.badDrive, c.badDrive) << c.name;
        EXPECT_EQ(p.absolute, c.absolute) << c.name;
        EXPECT_EQ(p.parts, c.parts) << c.name;
    }
}

TEST(DosPathTest, AppliesDotsAgainstTheCurrentDirectory) {
    const std::vector<std::string> base = {"DOORS", "VOSK"};
    struct Case {
        const char* name;
        std::vector<std::string> expected;
    };
    // The base applies whatever drive the name gives: "C:." stays in DOORS\VOSK, while "C:\" is
    // absolute and drops it.
    const std::vector<Case> cases = {
        {"X.DAT", {"DOORS", "VOSK", "X.DAT"}},
        {"..\\ZENTARI\\MAIL", {"DOORS", "ZENTARI", "MAIL"}},
        {".\\.\\A", {"DOORS", "VOSK", "A"}},
        {"..\\..\\..\\..\\A", {"A"}},  // '..' stops at the root
        {"\\TMP", {"TMP"}},
        {"C:\\", {}},
        {"C:.", {"DOORS", "VOSK"}},
        {"INFO.3 ", {"DOORS", "VOSK", "INFO.3"}},  // blanks at the end are not part of a name
        {"MAIL  \\X.DAT ", {"DOORS", "VOSK", "MAIL", "X.DAT"}},
        {".. \\A", {"DOORS", "A"}},
        {"  \\A", {"DOORS", "VOSK", "  ", "A"}},  // only blanks: nothing to take away
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyDosPath(base, ParseDosPath(c.name)), c.expected) << c.name;
}

TEST(DosPathTest, WildcardsMatchAsOnDos) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // "X.*" matches "X" because a name without a dot may go without the final ".*", but "XY" still
    // fails on the part before it. "?" needs a character, so an empty name does not match it.
    const std::vector<Case> cases = {
        {"*.*", "VOSK.DAT", true},   {"*.*", "README", true},    {"*.DAT", "vosk.dat", true},
        {"*.DAT", "VOSK.BAK", false}, {"IGM?.DAT", "IGM3.DAT", true}, {"IGM?.DAT", "IGM12.DAT", false},
        {"X.*", "X", true},          {"X.*", "XY", false},       {"VOSK.DAT", "Vosk.Dat", true},
        {"*", "anything.at.all", true}, {"?", "", false},       {"A*B", "AxxB", true},
        {"*A*B", "xAyAzB", true},    {"**.*", "X", true},        {"*A?", "AAB", true},
        {"A*B*C", "AxCxB", false},   {"*?*?", "A", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    // Many stars against a long name that almost fits (once a search without end).
    std::string stars;
    // Thirty times "A*" gives 60 characters that can share out 200 letters in a vast number of
    // ways. The matcher goes back to the latest star alone, which keeps the failing search short.
    for (int i = 0; i < 30; ++i) stars += "A*";
    EXPECT_FALSE(WildcardMatch(stars + "B", std::string(200, 'A') + "C"));
    // The same stars and name match once the last letter fits, so the refusal above comes from the
    // final "B" alone.
    EXPECT_TRUE(WildcardMatch(stars + "C", std::string(200, 'A') + "C"));
}

}  // namespace
}  // namespace platform
