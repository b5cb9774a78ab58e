/*
 * Checks the work names, the test for a board's directory and the quoting with fixed strings,
 * without touching a file. A counter stands in for the random source, so the names built are the
 * same in each run.
 */
#include "setup/setup_names.h"

#include <gtest/gtest.h>

namespace {

// Keeps counting across calls, so successive names differ: the first program gets the tail ABCDEF,
// the second GHIJKL and the third MNOPQR.
unsigned Counting() {
    static unsigned n = 0;
    return n++;
}

TEST(WorkNames, AreTheProgramsNameBetweenDotsAndSixLettersOrDigits) {
    for (std::string_view program : setup::Programs) {
        const std::string name = setup::WorkName(program, Counting);
        EXPECT_EQ(name.rfind("." + std::string(program) + ".", 0), 0u) << name;
        // The 8 is made up of two dots and six drawn characters.
        EXPECT_EQ(name.size(), program.size() + 8) << name;
        EXPECT_TRUE(setup::IsWorkName(name)) << name;
    }
}

TEST(WorkNames, OnlyThatFormIsTakenForALeftover) {
    struct Case {
        const char* name;
        bool work;
    };
    // Each refused name breaks the form in one way or more: a tail too short or too long, a hyphen
    // in it, a name that is not one of the programs, lower case, or no leading dot. VOSK.EXE
    // belongs to the board but is not copied by vosk-setup, so it has no work names.
    for (const Case& c : {Case{".VOSKMNT.EXE.Ab12Cd", true}, Case{".VOSKCFG.EXE.zzzzzz", true},
                          Case{".VOSKMNT.EXE.Ab12C", false}, Case{".VOSKMNT.EXE.Ab12Cde", false},
                          Case{".VOSKMNT.EXE.Ab-2Cd", false}, Case{".vosk.exe.Ab12Cd", false},
                          Case{".VOSK.EXE.Ab12Cd", false}, Case{"VOSKMNT.EXE.Ab12Cd", false},
                          Case{".voskmnt.exe.Ab12Cd", false}, Case{".profile", false}, Case{"VOSKMNT.EXE", false}})
        EXPECT_EQ(setup::IsWorkName(c.name), c.work) << c.name;
}

TEST(MadeForBoard, AFileOfTheModuleInAnyCaseOrNothingButLeftovers) {
    using Names = std::vector<std::string>;
    EXPECT_TRUE(setup::MadeForBoard(Names{}));
    EXPECT_TRUE(setup::MadeForBoard(Names{".VOSKPREP.EXE.a1b2c3"}));
    EXPECT_TRUE(setup::MadeForBoard(Names{"README", "vosk.exe"}));
    EXPECT_TRUE(setup::MadeForBoard(Names{"voskgrdg.dat"}));
    EXPECT_TRUE(setup::MadeForBoard(Names{"lib", "VOSKCFG.EXE"}));
    EXPECT_FALSE(setup::MadeForBoard(Names{"games"}));
    // A leftover does not outweigh a foreign file beside it.
    EXPECT_FALSE(setup::MadeForBoard(Names{".VOSKPREP.EXE.a1b2c3", "passwd"}));
    // Names are compared whole, so a backup of the module is no sign of a board.
    EXPECT_FALSE(setup::MadeForBoard(Names{"VOSK.EXE.bak"}));
}

TEST(Quoted, PlainNamesStayQuotedOnesComeBackWhole) {
    EXPECT_EQ(setup::Quoted("/srv/bbs/DOORS/VOSK", false), "/srv/bbs/DOORS/VOSK");
    EXPECT_EQ(setup::Quoted("C:\\BBS\\DOORS\\VOSK", true), "C:\\BBS\\DOORS\\VOSK");
    EXPECT_EQ(setup::Quoted("/srv/my bbs", false), "'/srv/my bbs'");
    // A line feed is outside the plain set, so it is kept inside the quotes and does not end the
    // command.
    EXPECT_EQ(setup::Quoted("/srv/bbs\n", false), "'/srv/bbs\n'");
    EXPECT_EQ(setup::Quoted("/srv/it's", false), "'/srv/it'\\''s'");
    // Single quotes keep the shell from running the command substitution.
    EXPECT_EQ(setup::Quoted("/srv/$(x)", false), "'/srv/$(x)'");
    EXPECT_EQ(setup::Quoted("C:\\My BBS", true), "\"C:\\My BBS\"");
}

}  // namespace
