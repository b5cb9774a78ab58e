// The installer under faults: a disk that fills at each write in turn, read-only slot files,
// a read-only MAIL directory and a missing host directory. Whatever fails, the other
// modules' lines and VOSK.DAT stay as they were.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/installer_fixture.h"

namespace installer_test {
namespace {

const std::string Other1 = "`2Star `0Traders|C:\\DOORS\\STAR\\STAR.EXE *";
const std::string Other2 = "`4Mining Guild|C:\\DOORS\\MINE\\MINE.EXE *";
const std::string OldSettings = "C:\\OLD\\HOST\\\r\n2\r\n";

struct FaultBoard : Board {
    FaultBoard() {
        MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
        harness::WriteFile(module + "/VOSK.DAT", OldSettings);
    }
    harness::RunResult RunLimited(const std::string& keys, uint64_t limit) {
        harness::RunOptions options;
        options.dir = module;
        options.keyScript = keys;
        options.fileSizeLimit = limit;
        options.ignoreSigxfsz = true;
        return harness::Run(module + "/VOSKCFG.EXE", options);
    }
    std::string Install() const { return "I" + HostAnswer() + "<Enter> Q"; }
    std::string Uninstall() const { return "U" + HostAnswer() + "<Enter> Q"; }
};

// The automatic I/O check ended the program: its line on standard output, its code as the
// exit code (not 0 from the menu's Q, not 3 from keys run out at a later pause). Standard
// output goes to a file, so a file-size limit cuts it too.
void ExpectStoppedByCheck(const harness::RunResult& run, std::size_t limit = std::string::npos) {
    const std::string start = std::string("Runtime error ").substr(0, limit);
    EXPECT_EQ(run.out.substr(0, start.size()), start) << run.out;
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.exitCode, 3);
}

// Every size at which the append can be cut: the install stops through the check, the slot
// file is put back to its old lines, and VOSK.DAT is not touched.
TEST(Faults, DiskFullAtEachByteOfTheAppendStopsTheInstall) {
    const std::string old = Lines({Other1, Other2});
    FaultBoard board;
    const std::size_t full = (old + board.ModuleLine() + "\r\n").size();
    for (std::size_t limit = old.size(); limit < full; ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        board.WriteSlot(2, old);
        harness::RunResult run = board.RunLimited(board.Install(), limit);
        ExpectStoppedByCheck(run, limit);
        EXPECT_EQ(board.Slot(2), old);
        EXPECT_EQ(board.Settings(), OldSettings);
    }
}

// The backup is cut at each size: the uninstall stops before the backup replaces the slot
// file, which keeps every line.
TEST(Faults, DiskFullAtEachByteOfTheBackupLeavesTheSlotFileWhole) {
    FaultBoard board;
    const std::string old = Lines({Other1, board.ModuleLine(), Other2});
    const std::size_t kept = Lines({Other1, Other2}).size();
    for (std::size_t limit = 0; limit < kept; ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        board.WriteSlot(2, old);
        harness::RunResult run = board.RunLimited(board.Uninstall(), limit);
        ExpectStoppedByCheck(run, limit);
        EXPECT_EQ(board.Slot(2), old);
    }
}

TEST(Faults, ReadOnlySlotFileStopsTheInstallAndStaysAsItWas) {
    FaultBoard board;
    const std::string old = Lines({Other1, Other2});
    board.WriteSlot(2, old);
    harness::SetReadOnly(board.SlotPath(2), true);
    harness::RunResult run = board.Run(board.Install(), {});
    ExpectStoppedByCheck(run);
    EXPECT_TRUE(RowsWith(run.screen, "WORLD INSTALLED.").empty());
    EXPECT_EQ(board.Slot(2), old);
    EXPECT_EQ(board.Settings(), OldSettings);
}

// A read-only VOSK.DAT cannot be replaced: the install stops before the slot file changes.
TEST(Faults, ReadOnlySettingsStopTheInstallBeforeTheSlotFile) {
    FaultBoard board;
    const std::string old = Lines({Other1});
    board.WriteSlot(2, old);
    harness::SetReadOnly(board.module + "/VOSK.DAT", true);
    harness::RunResult run = board.Run(board.Install(), {});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "Runtime error 005 at SaveSettings.ReadOnly.\r\n");
    EXPECT_EQ(board.Slot(2), old);
    EXPECT_EQ(board.Settings(), OldSettings);
}

TEST(Faults, MissingHostDirectoryIsReportedAndNothingIsCreated) {
    for (const char* operation : {"I", "U"}) {
        SCOPED_TRACE(operation);
        Board board;
        harness::WriteFile(board.module + "/VOSK.DAT", OldSettings);
        // The keys run out at the pause after the message.
        harness::RunResult run = board.Run(operation + board.HostAnswer(), {});
        EXPECT_EQ(run.exitCode, 3) << run.out;
        EXPECT_EQ(RowsWith(run.screen, "CANNOT LOCATE ZENTARI.DAT IN THAT DIR").size(), 1u);
        EXPECT_FALSE(fs::exists(board.host));
        EXPECT_EQ(harness::FileNames(board.module), (std::vector<std::string>{"VOSK.DAT", "VOSK.EXE", "VOSKCFG.EXE"}));
        EXPECT_EQ(board.Settings(), OldSettings);
    }
}

// A disk that fills while VOSK.DAT is saved: the host directory is longer than the module's
// line, so the limit lets the line through and cuts the settings. The old settings stay
// whole and the slot file is not changed, since the settings are written before it.
TEST(Faults, DiskFullWhileSavingKeepsTheOldSettingsAndTheSlotFile) {
    FaultBoard board;
    board.host = board.temp / std::string(60 - DosPath(board.temp.path()).size() - 1, 'H');
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    const std::size_t line = board.ModuleLine().size() + 2;
    const std::size_t settings = Lines({board.HostDos(), "2"}).size();
    ASSERT_LT(line, settings);
    for (std::size_t limit = line; limit < settings; limit += 4) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        harness::RunResult run = board.RunLimited(board.Install(), limit);
        ExpectStoppedByCheck(run, limit);
        EXPECT_EQ(board.Settings(), OldSettings);
        EXPECT_FALSE(harness::FileExists(board.SlotPath(2)));
        EXPECT_EQ(harness::FileNames(board.module), (std::vector<std::string>{"VOSK.DAT", "VOSK.EXE", "VOSK.LCK", "VOSKCFG.EXE"}));
    }
}

// A read-only slot file holding only the module's line: the uninstall reports the failure
// in its error window and ERROR.LOG, and leaves the slot file as it was, with no backup.
TEST(Faults, ReadOnlySlotFileStopsTheUninstallAndStaysAsItWas) {
    FaultBoard board;
    const std::string old = Lines({board.ModuleLine()});
    board.WriteSlot(2, old);
    harness::SetReadOnly(board.SlotPath(2), true);
    harness::RunResult run = board.Run(board.Uninstall());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(LastRow(run.screen), "  ERROR 5 with file UPDATING MAIL\\IGM2.DAT File access denied");
    EXPECT_TRUE(RowsWith(run.screen, "Found a copy").empty());
    EXPECT_NE(harness::ReadFile(board.module + "/ERROR.LOG").find("ERROR 5 with file UPDATING"), std::string::npos);
    EXPECT_EQ(board.Slot(2), old);
    EXPECT_EQ(harness::FileNames(board.host + "/MAIL"), std::vector<std::string>{"IGM2.DAT"});
}

// Under a memory limit, another module's line longer than the memory allows: the uninstall
// does not abort, it stops with the runtime error line, and the slot file stays whole
// without a backup beside it.
TEST(Faults, HugeLineUnderAMemoryLimitStopsTheUninstallCleanly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#endif
    if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit here";
    FaultBoard board;
    const std::string old = Lines({Other1 + std::string(40 << 20, 'x'), board.ModuleLine()});
    board.WriteSlot(2, old);
    harness::RunOptions options;
    options.dir = board.module;
    options.keyScript = board.Uninstall();
    options.args = {"--as=" + std::to_string(32 << 20), "./VOSKCFG.EXE"};
    harness::RunResult run = harness::Run("/usr/bin/prlimit", options);
    EXPECT_EQ(run.signal, 0);
    ExpectStoppedByCheck(run);
    EXPECT_EQ(run.out.substr(0, 18), "Runtime error 203 ");
    EXPECT_TRUE(board.Slot(2) == old);
    EXPECT_EQ(harness::FileNames(board.host + "/MAIL"), std::vector<std::string>{"IGM2.DAT"});
}

// A MAIL directory on a read-only mount (a private mount namespace, so root is refused
// too): installing stops through the check, uninstalling cannot write its backup, and
// nothing changes.
class ReadOnlyMail : public ::testing::Test {
protected:
    static bool MountsAvailable() {
        return std::system("unshare -rm sh -c 'mount --bind /tmp /tmp' >/dev/null 2>&1") == 0;
    }
    harness::RunResult RunWithReadOnlyMail(Board& board, const std::string& keys) {
        const std::string mail = board.host + "/MAIL";
        harness::RunOptions options;
        options.dir = board.module;
        options.keyScript = keys;
        options.args = {"-rm", "sh", "-c",
                        "mount --bind " + mail + " " + mail + " && mount -o remount,bind,ro " + mail +
                            " && exec ./VOSKCFG.EXE"};
        return harness::Run("/usr/bin/unshare", options);
    }
};

// A module directory on a read-only mount: neither the slot file's lock (whose file lives
// there) nor the settings can be written, which the install finds out before it changes the
// slot file, so a second try is not told the module is already there.
TEST_F(ReadOnlyMail, ReadOnlyModuleDirectoryStopsTheInstallBeforeTheSlotFile) {
    if (!MountsAvailable()) GTEST_SKIP() << "no private mount namespaces here";
    FaultBoard board;
    const std::string old = Lines({Other1});
    board.WriteSlot(2, old);
    harness::RunOptions options;
    options.dir = board.module;
    options.keyScript = board.Install();
    // The programs find their names from the directory they start in: the shell enters the
    // read-only mount before it starts the installer there.
    options.args = {"-rm", "sh", "-c",
                    "mount --bind " + board.module + " " + board.module + " && mount -o remount,bind,ro " +
                        board.module + " && cd " + board.module + " && exec ./VOSKCFG.EXE"};
    harness::RunResult run = harness::Run("/usr/bin/unshare", options);
    ExpectStoppedByCheck(run);
    EXPECT_EQ(run.out.substr(0, 14), "Runtime error ");
    EXPECT_NE(run.out.find("SlotFile.Lock"), std::string::npos) << run.out;
    EXPECT_EQ(board.Slot(2), old);
    EXPECT_EQ(board.Settings(), OldSettings);
}

TEST_F(ReadOnlyMail, InstallAndUninstallChangeNothing) {
    if (!MountsAvailable()) GTEST_SKIP() << "no private mount namespaces here";
    FaultBoard board;
    const std::string old = Lines({Other1, board.ModuleLine(), Other2});
    board.WriteSlot(2, old);
    for (const std::string& keys : {board.Uninstall(), "I" + board.HostAnswer() + "D3<Enter><Enter> Q"}) {
        SCOPED_TRACE(keys);
        harness::RunResult run = RunWithReadOnlyMail(board, keys);
        ExpectStoppedByCheck(run);
        EXPECT_EQ(board.Slot(2), old);
        EXPECT_EQ(harness::FileNames(board.host + "/MAIL"), std::vector<std::string>{"IGM2.DAT"});
        EXPECT_EQ(board.Settings(), OldSettings);
    }
}

// One system call on the slot file made to fail (strace fault injection on that path only):
// whichever call it is, the install stops through the check, the slot file keeps its lines,
// no second copy of the module's line is added, and neither success nor new settings follow.
struct SlotFault {
    const char* call;
    int when;
    const char* error;
    bool installed;  // the slot file already holds the module's line
};

void PrintTo(const SlotFault& f, std::ostream* os) {
    *os << f.call << "#" << f.when << "=" << f.error << (f.installed ? " (installed)" : "");
}

class SlotFileFault : public ::testing::TestWithParam<SlotFault> {};

TEST_P(SlotFileFault, StopsTheInstallAndKeepsTheSlotFile) {
    const std::string strace = "/usr/bin/strace";
    if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is needed";
    const SlotFault& fault = GetParam();
    FaultBoard board;
    const std::string old = fault.installed ? Lines({Other1, board.ModuleLine()}) : Lines({Other1});
    board.WriteSlot(2, old);
    harness::RunOptions options;
    options.dir = board.module;
    options.keyScript = board.Install();
    const std::string call = fault.call;
    // The name opened relative to MAIL's descriptor is matched by itself: strace matches a name
    // given relative to a directory's descriptor as it is written.
    options.args = {"-qq", "-o", "/dev/null", "-P", board.SlotPath(2), "-P", "IGM2.DAT", "-e", "trace=" + call,
                    "-e", "inject=" + call + ":error=" + fault.error + ":when=" + std::to_string(fault.when),
                    "./VOSKCFG.EXE"};
    harness::RunResult run = harness::Run(strace, options);
    EXPECT_TRUE(RowsWith(run.screen, "WORLD INSTALLED.").empty()) << run.out;
    ExpectStoppedByCheck(run);
    // A write or a flush that fails is undone: the slot file is put back as it was.
    EXPECT_EQ(board.Slot(2), old);
    EXPECT_EQ(board.Settings(), OldSettings);
}

// A planet without a slot file: the append makes it, and a failed write deletes it again.
TEST(Faults, FailedWriteOfANewSlotFileLeavesNone) {
    const std::string strace = "/usr/bin/strace";
    if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is needed";
    FaultBoard board;
    harness::RunOptions options;
    options.dir = board.module;
    options.keyScript = board.Install();
    options.args = {"-qq", "-o", "/dev/null", "-P", board.SlotPath(2), "-P", "IGM2.DAT", "-e", "trace=write",
                    "-e", "inject=write:error=EIO:when=1", "./VOSKCFG.EXE"};
    harness::RunResult run = harness::Run(strace, options);
    ExpectStoppedByCheck(run);
    EXPECT_FALSE(harness::FileExists(board.SlotPath(2)));
    EXPECT_EQ(board.Settings(), OldSettings);
}

// Calls of the probe, the count of the lines and the append: the opens, the seeks and reads that
// find the end and the byte before it, the look at the opened file and the sharing markers'
// locks, the flush at the close.
INSTANTIATE_TEST_SUITE_P(
    Calls, SlotFileFault,
    ::testing::Values(SlotFault{"openat", 1, "EIO", false}, SlotFault{"openat", 1, "EIO", true},
                      SlotFault{"openat", 1, "EACCES", true}, SlotFault{"openat", 2, "EIO", true},
                      SlotFault{"openat", 3, "EIO", false}, SlotFault{"openat", 3, "ENOMEM", false},
                      SlotFault{"lseek", 1, "EIO", false}, SlotFault{"lseek", 2, "EIO", false},
                      SlotFault{"lseek", 4, "EIO", false}, SlotFault{"lseek", 5, "EIO", false},
                      SlotFault{"read", 1, "EIO", false}, SlotFault{"read", 4, "EIO", false},
                      SlotFault{"read", 6, "EIO", false}, SlotFault{"newfstatat", 6, "EIO", false},
                      SlotFault{"fcntl", 2, "ENOMEM", false}, SlotFault{"fcntl", 8, "EIO", false},
                      SlotFault{"write", 1, "EIO", false}, SlotFault{"write", 1, "ENOSPC", false},
                      SlotFault{"fsync", 1, "EIO", false}, SlotFault{"close", 3, "EIO", false}));

// A VOSK.DAT that is a FIFO nothing writes is refused without waiting on it.
TEST(StartUp, SettingsFileThatIsNotAPlainFileIsRefused) {
    Board fifo;
    ASSERT_EQ(mkfifo((fifo.module + "/VOSK.DAT").c_str(), 0666), 0);
    harness::RunOptions options;
    options.dir = fifo.module;
    options.keyScript = "I";
    options.timeoutMs = 10000;
    harness::RunResult run = harness::Run(fifo.module + "/VOSKCFG.EXE", options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "Runtime error 005 at LoadSettings.Open.\r\n");
}

}  // namespace
}  // namespace installer_test
