// The installer's start-up, settings file, host directory prompt and main menu, run end to
// end from a module directory.
#include <sys/stat.h>

#include "tests/installer_fixture.h"

namespace installer_test {
namespace {

// The planet that the install question offers after the start-up read VOSK.DAT.
struct OfferCase {
    const char* name;
    // With nullopt no VOSK.DAT is written at all, while an empty string writes one that holds the
    // host line alone. The two differ in result: a missing file offers planet 2, a missing second
    // line planet 1.
    std::optional<std::string> settings;  // line 2 onwards of VOSK.DAT (line 1 is the host)
    int offered;
};

// GoogleTest finds this overload through the namespace of OfferCase, so a failure names the case
// instead of dumping the struct's bytes.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class OfferCases : public ::testing::TestWithParam<OfferCase> {};

TEST_P(OfferCases, InstallQuestionOffersTheRememberedPlanet) {
    const OfferCase& c = GetParam();
    Board board;
    // Fifty planets leave room for both limits: 44 is still a planet of this roster, while 77 has
    // to come down to 50.
    board.MakeHost({"--count", "50", "--mail"});
    if (c.settings) harness::WriteFile(board.module + "/VOSK.DAT", board.HostDos() + "\r\n" + *c.settings);
    harness::RunResult run = board.Run("I" + board.HostAnswer());
    // The keys run out at the install question, and a run whose installer still waits for a key
    // ends with 3. Leaving through the menu gives 0.
    EXPECT_EQ(run.exitCode, 3) << run.out;
    // Number and name are both checked, so for 7 the row must read "#7?  (Planet 7)".
    std::string offered = "#" + std::to_string(c.offered) + "?  (Planet " + std::to_string(c.offered) + ")";
    EXPECT_EQ(RowsWith(run.screen, "  Install to planet " + offered).size(), 1u);
}

// The low 8 bits of 300 are 300 - 256 = 44. For 200 they are 200 itself, yet the offer is planet 1
// and not 50, as for a signed byte: 200 - 256 = -56, which lies below the first planet.
INSTANTIATE_TEST_SUITE_P(
    StartUp, OfferCases,
    ::testing::Values(OfferCase{"NoSettingsFile", std::nullopt, 2}, OfferCase{"Seven", "7\r\n", 7},
                      // Only the low 8 bits of the number are kept: 300 gives 44.
                      OfferCase{"LowEightBits", "300\r\n", 44}, OfferCase{"NoLineTwo", std::string(), 1},
                      OfferCase{"OnlyBlanks", "   \r\n  ", 1},
                      // Numbers the roster has no planet for offer the nearest one.
                      OfferCase{"Negative", "-3\r\n", 1}, OfferCase{"HighBitSet", "200\r\n", 1},
                      OfferCase{"AboveTheRoster", "77\r\n", 50}),
    [](const ::testing::TestParamInfo<OfferCase>& p) { return std::string(p.param.name); });

TEST(StartUp, HostPromptStartsWithTheModuleDirectoryOrTheRememberedHost) {
    Board first;
    harness::RunResult run = first.Run("I");
    EXPECT_EQ(run.exitCode, 3);
    // No VOSK.DAT exists yet in this module directory, so the prompt falls back to the directory
    // that the installer runs from.
    EXPECT_EQ(LastRow(run.screen), "  Directory : " + first.ModuleDos());

    Board remembered;
    harness::WriteFile(remembered.module + "/VOSK.DAT", Lines({"C:\\HOST\\", "7"}));
    run = remembered.Run("I");
    EXPECT_EQ(LastRow(run.screen), "  Directory : C:\\HOST\\");
    // The field: 60 cells and the one after them, white on blue; the cursor on its first cell.
    int row = static_cast<int>(ScreenText(run.screen).size());
    // Columns count from 1. The label "  Directory : " takes 14 of them, so the field runs from 15
    // to 74, the extra cell is 75, and 76 is back to the plain 0x07.
    EXPECT_EQ(run.screen.attr(15, row), 0x1f);
    EXPECT_EQ(run.screen.attr(75, row), 0x1f);
    EXPECT_EQ(run.screen.attr(76, row), 0x07);
    EXPECT_EQ(run.screen.cursorColumn, 15);
    EXPECT_EQ(run.screen.cursorShape, "normal");
}

// Started from a directory that no drive holds, the installer cannot write a path that
// leads back to itself: it says which variable to set, and writes nothing.
TEST(StartUp, OwnDirectoryWithoutADosFormIsRefused) {
    // The skip condition is the reverse of the one in DriveMapIsRefusedWhereTheSystemHasDrives, so
    // on a given system one of these two tests runs and the other is skipped.
    if (!harness::DriveMapInUse()) GTEST_SKIP() << "no drive map on this system";
    Board board;
    fs::create_directory(board.temp / "drive");
    // Drive C becomes an empty directory that does not hold the module, which leaves VOSKCFG.EXE's
    // own path without a DOS form.
    harness::RunResult run = board.Run("I", {{"VOSK_DRIVE_C", board.temp / "drive"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(RowsWith(run.screen, "VOSKCFG.EXE lies outside every DOS drive").empty());
    EXPECT_FALSE(RowsWith(run.screen, "Set VOSK_DRIVE_C (or another letter)").empty());
    // The exact list also rules out a new VOSK.DAT, an ERROR.LOG or a leftover temporary file.
    EXPECT_EQ(harness::FileNames(board.module), (std::vector<std::string>{"VOSK.EXE", "VOSKCFG.EXE"}));
    EXPECT_TRUE(harness::FileNames(board.temp / "drive").empty());
}

// A VOSK.DAT that is not a settings file is refused without reading it all: one far larger
// than two lines.
TEST(StartUp, SettingsFileTooLargeIsRefused) {
    Board large;
    // Both lines have the right form, a directory and a number, so size is what is wrong here: 10
    // bytes for the host line and 4002 for the digits make 4012, against a limit of 1024.
    const std::string digits = "C:\\HOST\\\r\n" + std::string(4000, '7') + "\r\n";
    harness::WriteFile(large.module + "/VOSK.DAT", digits);
    harness::RunResult run = large.Run("I");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(RowsWith(run.screen, "VOSK.DAT is not a settings file: it holds more than 1024 bytes.").empty());
    // A refused file must stay byte for byte as it was, since it may be something other than the
    // installer's settings.
    EXPECT_EQ(large.Settings(), digits);
}

// Where the system's own drive letters are the DOS drives, a drive map is refused before
// anything is shown or written, with what to do about it.
TEST(StartUp, DriveMapIsRefusedWhereTheSystemHasDrives) {
    if (harness::DriveMapInUse()) GTEST_SKIP() << "the drive map is in use on this system";
    Board board;
    harness::RunResult run = board.Run("I", {{"VOSK_DRIVE_C", board.temp.path()}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("VOSK_DRIVE_C is set, but on Windows DOS paths are the system's own paths"),
              std::string::npos) << run.err;
    // The refusal goes to standard error, because at this point no screen has been set up to show
    // it on.
    EXPECT_FALSE(run.screen.present);
    EXPECT_EQ(harness::FileNames(board.module), (std::vector<std::string>{"VOSK.EXE", "VOSKCFG.EXE"}));
}

TEST(StartUp, PlanetLineThatIsNotANumberStopsWith106) {
    Board board;
    harness::WriteFile(board.module + "/VOSK.DAT", Lines({"C:\\HOST\\", "two"}));
    // The settings are loaded before the menu takes a key, so the Q is not reached; if it were,
    // the run would end with 0.
    harness::RunResult run = board.Run("Q");
    EXPECT_EQ(run.exitCode, 106);
    EXPECT_EQ(run.out, "Runtime error 106 at LoadSettings.Planet.\r\n");
}

struct AnswerCase {
    const char* name;
    bool lowerCase;
    bool closingBackslash;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerCases : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerCases, HostDirIsUpperCaseWithOneClosingBackslash) {
    const AnswerCase& c = GetParam();
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta", "--mail"});
    // DosPath gives the directory without a closing backslash. The answer is typed straight over
    // the text already in the field, which the first key replaces, so nothing has to be erased
    // first.
    std::string answer = DosPath(board.host) + (c.closingBackslash ? "\\" : "");
    if (c.lowerCase) std::transform(answer.begin(), answer.end(), answer.begin(), ::tolower);
    harness::RunResult run = board.Run("I" + answer + "<Enter>Y");
    EXPECT_EQ(run.exitCode, 3);
    // Each spelling must be saved as the same line, or the remembered host would depend on how it
    // was typed. The 2 is the planet offered when there is no settings file.
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "2"}));
}

// The case name becomes part of the test name, so it must be unique and hold letters, digits or
// underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(HostDir, AnswerCases,
                         ::testing::Values(AnswerCase{"AsShown", false, false},
                                           AnswerCase{"LowerCase", true, false},
                                           AnswerCase{"WithBackslash", false, true},
                                           AnswerCase{"LowerCaseWithBackslash", true, true}),
                         [](const ::testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

TEST(HostDir, MissingMailDirectoryIsCreated) {
    Board board;
    // Without "--mail" the host is made with no MAIL directory, which is what the installer has to
    // notice and mend.
    board.MakeHost({"--planets", "Alpha,Beta"});
    harness::RunResult run = board.Run("I" + board.HostAnswer());
    EXPECT_EQ(run.exitCode, 3);
    std::vector<int> good = RowsWith(run.screen, "  ** DIR IS GOOD **");
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(run.screen.text(good[0] + 2), "  Creating MAIL dir.");
    EXPECT_TRUE(fs::is_directory(board.host + "/MAIL"));
    EXPECT_TRUE(harness::FileNames(board.host + "/MAIL").empty());  // the probe is gone
}

TEST(HostDir, UsableMailDirectoryGoesOnWithoutAPause) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer());
    std::vector<int> good = RowsWith(run.screen, "  ** DIR IS GOOD **");
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(run.screen.text(good[0] + 1), "");
    // The question stands two rows below the good news, just where "Creating MAIL dir." appears in
    // the other case, so no message or pause came between them.
    EXPECT_EQ(run.screen.text(good[0] + 2), "  Install to planet #2?  (Beta)");
    EXPECT_TRUE(RowsWith(run.screen, "Creating MAIL").empty());
}

TEST(HostDir, NoRosterShowsThreeLinesAndWaitsForAKey) {
    Board board;
    board.MakeHost({"--no-roster"});
    harness::RunResult run = board.Run("I" + board.HostAnswer());
    EXPECT_EQ(run.exitCode, 3);  // waiting at the pause
    std::vector<std::string> text = ScreenText(run.screen);
    ASSERT_GE(text.size(), 9u);
    std::vector<std::string> tail(text.end() - 9, text.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"  Directory : " + DosPath(board.host), "",
                                              "  ** CANNOT LOCATE ZENTARI.DAT IN THAT DIR **", "",
                                              "  ** THIS FILE IS CREATED THE 1ST TIME YOU USE **", "",
                                              "  ** ZENTCFG.EXE.                              **", "",
                                              "  [MORE]"}));
    // The roster is looked for before MAIL is made, so a wrong answer leaves no stray directory
    // behind.
    EXPECT_FALSE(fs::exists(board.host + "/MAIL"));

    // After the key the menu is back, and the wrong answer is the next prompt's text.
    run = board.Run("I" + board.HostAnswer() + " I");
    EXPECT_EQ(LastRow(run.screen), "  Directory : " + board.HostDos());
}

TEST(HostDir, EmptyAnswerLooksInTheRootOfTheCurrentDrive) {
    Board board;
    // Backspace as the first key empties the field.
    harness::RunResult run = board.Run("I<Bksp><Enter>");
    // The run stops at the pause after the message. This relies on the root of the current drive
    // holding no ZENTARI.DAT.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(RowsWith(run.screen, "  ** CANNOT LOCATE ZENTARI.DAT IN THAT DIR **").size(), 1u);
    run = board.Run("I<Bksp><Enter> I");
    // The closing backslash is added to an empty answer too, and that alone turns it into the root
    // directory.
    EXPECT_EQ(LastRow(run.screen), "  Directory : \\");
}

TEST(Menu, ShowsTheTitleBarAndTheThreeChoices) {
    Board board;
    harness::RunResult run = board.Run("");
    EXPECT_EQ(run.exitCode, 3);
    std::string title = std::string(22, ' ') + " Vosk's Grudge Installer & Such";
    EXPECT_EQ(ScreenText(run.screen),
              (std::vector<std::string>{"", "", title, "", "  (I)install Vosk's Grudge", "  (U)ninstall Vosk's Grudge",
                                        "  (Q)uit", "", "  Yes master? [I] :"}));
    // The high four bits of an attribute are the background, and 1 is blue. The bar covers columns
    // 1 to 77, well past the end of the title, and stops before 78.
    for (int column = 1; column <= 77; ++column) EXPECT_EQ(run.screen.attr(column, 3) >> 4, 1) << column;
    EXPECT_EQ(run.screen.attr(78, 3) >> 4, 0);
    // The title has 22 blanks and one more before its first letter, so "V" is in column 24 and the
    // apostrophe in 28.
    EXPECT_EQ(run.screen.attr(24, 3), 0x11);  // "V" blue
    EXPECT_EQ(run.screen.attr(25, 3), 0x19);  // "o" light blue
    EXPECT_EQ(run.screen.attr(26, 3), 0x11);  // "s" blue
    EXPECT_EQ(run.screen.attr(28, 3), 0x14);  // "'" red
    EXPECT_EQ(run.screen.attr(4, 5), 0x0b);   // "I" light cyan
    // The prompt is 19 characters long and a blank follows it, so the cursor waits in column 21.
    EXPECT_EQ(run.screen.cursorColumn, 21);
    EXPECT_EQ(run.screen.cursorRow, 9);
}

TEST(Menu, EnterInstallsLowerCaseUUninstallsOtherKeysAreIgnored) {
    Board enter;
    // If x, 7 or z were taken as a choice, or ended the menu, Enter would not bring up the install
    // prompt. Enter itself picks the [I] shown as the default.
    harness::RunResult run = enter.Run("x7z<Enter>");
    EXPECT_EQ(LastRow(run.screen), "  Directory : " + enter.ModuleDos());
    EXPECT_TRUE(RowsWith(run.screen, "Uninstalling").empty());

    Board lower;
    run = lower.Run("u");
    // The chosen action is written on the prompt's own row, right after the colon.
    EXPECT_EQ(RowsWith(run.screen, "  Yes master? [I] : Uninstalling this IGM.").size(), 1u);
}

TEST(Menu, MenuIsRedrawnOnAClearedScreenAfterAnOperation) {
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta", "--mail"});
    harness::RunResult run = board.Run("I" + board.HostAnswer() + "N");
    EXPECT_EQ(run.exitCode, 3);
    // N declines the install. Nine rows are the height of the bare menu, so any row left over from
    // the prompt or the question would make the count larger.
    EXPECT_EQ(ScreenText(run.screen).size(), 9u);
    EXPECT_EQ(LastRow(run.screen), "  Yes master? [I] :");
}

TEST(Menu, QuitSaysGoodbyeAndShowsTheCursor) {
    Board board;
    harness::RunResult run = board.Run("q");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ScreenText(run.screen),
              (std::vector<std::string>{"", "", std::string(22, ' ') + " Vosk's Grudge Installer & Such",
                                        "", "  (I)install Vosk's Grudge", "  (U)ninstall Vosk's Grudge", "  (Q)uit",
                                        "", "  Yes master? [I] :", "", "  Buh-bye."}));
    // The farewell is on row 11. The cursor is left at the start of row 13, so whatever is printed
    // next begins on a line of its own below a blank one.
    EXPECT_EQ(run.screen.cursorRow, 13);
    EXPECT_EQ(run.screen.cursorColumn, 1);
    EXPECT_EQ(run.screen.cursorShape, "normal");
}

}  // namespace
}  // namespace installer_test
