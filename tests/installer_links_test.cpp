// The installer in directories that others may write (the host's MAIL belongs to the host's
// user): a symbolic link planted under the name of a file the installer makes for itself
// never leads it to write another file, and the files it replaces keep their owner and
// permission bits. Links, owners and permission bits are what only POSIX has here.
#include "tests/harness/rights.h"
#include "tests/installer_fixture.h"

namespace installer_test {
namespace {

const std::string Other = "`2Star `0Traders|C:\\DOORS\\STAR\\STAR.EXE *";

struct LinkBoard : Board {
    std::string victim = temp / "victim";  // a file elsewhere that a link leads to

    LinkBoard() { MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"}); }
    std::string Install() const { return "I" + HostAnswer() + "<Enter> Q"; }
    std::string Uninstall() const { return "U" + HostAnswer() + "<Enter> Q"; }
    bool IsLink(const std::string& path) const { return fs::is_symlink(fs::symlink_status(path)); }
};

// Dangling, the link would have the installer create a file of its choosing; leading to a
// file, overwrite it. Either way the link is taken away and the installer's own file made
// anew in its place, and it does its work.
struct PlantedLink {
    const char* name;
    bool victimExists;
};

void PrintTo(const PlantedLink& c, std::ostream* os) { *os << c.name; }

class PlantedLinks : public ::testing::TestWithParam<PlantedLink> {
protected:
    LinkBoard board;
    const std::string victimBytes = "not the installer's\r\n";

    // The link at `path`, and the file it leads to when the case has one.
    void Plant(const std::string& path) {
        if (GetParam().victimExists) harness::WriteFile(board.victim, victimBytes);
        fs::create_symlink(board.victim, path);
    }
    // The run did its work; the link is gone and what it led to is as it was.
    void ExpectDoneAndLinkGone(const harness::RunResult& run, const std::string& path) {
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_EQ(harness::FileExists(board.victim), GetParam().victimExists);
        if (GetParam().victimExists) {
            EXPECT_EQ(harness::ReadFile(board.victim), victimBytes);
        }
    }
};

TEST_P(PlantedLinks, UninstallBackupIsNeverWrittenThroughALink) {
    board.WriteSlot(2, Lines({Other, board.ModuleLine()}));
    Plant(board.SlotPath(2, ".BAK"));
    ExpectDoneAndLinkGone(board.Run(board.Uninstall()), board.SlotPath(2, ".BAK"));
    EXPECT_EQ(board.Slot(2), Lines({Other}));
    EXPECT_FALSE(board.IsLink(board.SlotPath(2)));
}

TEST_P(PlantedLinks, NewSettingsAreNeverWrittenThroughALink) {
    Plant(board.module + "/VOSK.NEW");
    ExpectDoneAndLinkGone(board.Run(board.Install()), board.module + "/VOSK.NEW");
    EXPECT_EQ(board.Slot(2), Lines({board.ModuleLine()}));
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "2"}));
    EXPECT_FALSE(board.IsLink(board.module + "/VOSK.DAT"));
}

// The probe that finds out whether MAIL is writable is a file of the installer's own too.
TEST_P(PlantedLinks, WritableProbeIsNeverWrittenThroughALink) {
    Plant(board.host + "/MAIL/TEST.TST");
    ExpectDoneAndLinkGone(board.Run(board.Install()), board.host + "/MAIL/TEST.TST");
    EXPECT_EQ(board.Slot(2), Lines({board.ModuleLine()}));
    EXPECT_EQ(harness::FileNames(board.host + "/MAIL"), std::vector<std::string>{"IGM2.DAT"});
}

INSTANTIATE_TEST_SUITE_P(Installer, PlantedLinks,
                         ::testing::Values(PlantedLink{"Dangling", false}, PlantedLink{"ToAFile", true}),
                         [](const ::testing::TestParamInfo<PlantedLink>& p) { return std::string(p.param.name); });

// A slot file or VOSK.DAT that is a link to a file elsewhere is neither written through nor
// replaced: the operation stops with access denied before it changes anything, and the
// link and the file it leads to stay as they were.
TEST(Installer, LinkedSlotFileOrSettingsAreRefused) {
    struct Case {
        const char* name;
        bool settings;  // the link is VOSK.DAT, else planet 2's slot file
        bool install;
        const char* out;
    };
    const Case cases[] = {
        {"install, linked slot file", false, true, "Runtime error 005 at InstallModule.Append.\r\n"},
        {"uninstall, linked slot file", false, false, "Runtime error 005 at UninstallModule.Replace.\r\n"},
        {"install, linked VOSK.DAT", true, true, "Runtime error 005 at SaveSettings.ReadOnly.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBoard board;
        const std::string before = c.settings ? "C:\\OLD\\\r\n2\r\n"
                                   : c.install  ? Lines({Other})
                                                : Lines({Other, board.ModuleLine()});
        harness::WriteFile(board.victim, before);
        const std::string link = c.settings ? board.module + "/VOSK.DAT" : board.SlotPath(2);
        fs::create_symlink(board.victim, link);
        harness::RunResult run = board.Run(c.install ? board.Install() : board.Uninstall());
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(board.IsLink(link));
        EXPECT_EQ(harness::ReadFile(board.victim), before);
        EXPECT_EQ(harness::FileExists(board.SlotPath(2)), !c.settings);
        EXPECT_FALSE(harness::FileExists(board.module + "/VOSK.NEW"));
        EXPECT_FALSE(harness::FileExists(board.SlotPath(2, ".BAK")));
    }
}

// A planted name that cannot be removed (here a read-only file) is refused: the screen
// names it, nothing is written, and the slot file keeps every line.
TEST(Installer, BackupNameThatCannotBeFreedIsNamedAndNothingWritten) {
    LinkBoard board;
    const std::string before = Lines({Other, board.ModuleLine()});
    board.WriteSlot(2, before);
    harness::WriteFile(board.SlotPath(2, ".BAK"), "planted\r\n");
    fs::permissions(board.SlotPath(2, ".BAK"), fs::perms(0444));
    harness::RunResult run = board.Run(board.Uninstall());
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "Runtime error 005 at UninstallModule.CreateBackup.\r\n");
    EXPECT_FALSE(RowsWith(run.screen, "  ERROR: " + board.HostDos() + "MAIL\\IGM2.BAK is in the way.").empty());
    EXPECT_EQ(board.Slot(2), before);
    EXPECT_EQ(harness::ReadFile(board.SlotPath(2, ".BAK")), "planted\r\n");
}

// The host must still be able to change its slot file after an uninstall run by root, and
// whoever could use VOSK.DAT after an install: each keeps its permission bits and, when the
// installer runs as root, its owner and group.
TEST(Installer, ReplacedFilesKeepTheirOwnerAndPermissions) {
    LinkBoard board;
    board.WriteSlot(2, Lines({Other, board.ModuleLine()}));
    harness::GiveRights(board.SlotPath(2), fs::perms(0664));
    harness::WriteFile(board.module + "/VOSK.DAT", "C:\\OLD\\\r\n2\r\n");
    harness::GiveRights(board.module + "/VOSK.DAT", fs::perms(0640));

    EXPECT_EQ(board.Run(board.Uninstall()).exitCode, 0);
    EXPECT_EQ(board.Slot(2), Lines({Other}));
    harness::ExpectRights(board.SlotPath(2), fs::perms(0664));

    EXPECT_EQ(board.Run(board.Install()).exitCode, 0);
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "2"}));
    harness::ExpectRights(board.module + "/VOSK.DAT", fs::perms(0640));
}

}  // namespace
}  // namespace installer_test
