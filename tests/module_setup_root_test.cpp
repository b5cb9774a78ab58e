// vosk-setup run as root, as on a real board: against a module directory whose owner (the
// board's user) swaps names while it works, with the owners and modes it must keep, the
// links on the way it may and may not follow, and every system directory, each tried in a
// private mount namespace with a fresh file system over it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t BoardUser = 2000;
const std::vector<std::string> Programs = {"VOSKCFG.EXE", "VOSKMNT.EXE", "VOSKPREP.EXE"};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// A scratch copy of vosk-setup beside three small programs, so that a run under strace's
// delays is short; and a module directory in a directory everyone may enter.
class RootSetup : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root: the board's user is another user, and root runs vosk-setup";
        chmod(temp.path().c_str(), 0755);
        fs::create_directory(bin);
        fs::copy_file(harness::Program("vosk-setup"), bin + "/vosk-setup");
        for (const std::string& p : Programs) harness::WriteFile(bin + "/" + p, "the new " + p);
        fs::create_directory(module);
        ASSERT_EQ(chown(module.c_str(), BoardUser, BoardUser), 0);
    }

    harness::RunResult Setup(const std::string& dir, const std::vector<std::string>& straceFirst = {}) {
        harness::RunOptions options;
        if (straceFirst.empty()) {
            options.args = {dir};
            return harness::Run(bin + "/vosk-setup", options);
        }
        options.args = straceFirst;
        options.args.insert(options.args.end(), {bin + "/vosk-setup", dir});
        // The leak check of a sanitized build cannot run under ptrace, and would end every
        // traced run with a failure of its own.
        const char* asan = std::getenv("ASAN_OPTIONS");
        options.env.emplace_back("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0");
        return harness::Run("/usr/bin/strace", options);
    }

    void ExpectNewProgram(const std::string& p) {
        EXPECT_EQ(harness::ReadFile(module + "/" + p), "the new " + p) << p;
        EXPECT_TRUE(S_ISREG(Stat(module + "/" + p).st_mode)) << p;
    }

    harness::TempDir temp;
    const std::string bin = temp / "bin";
    const std::string module = temp / "VOSK";
};

// The board's user, as a process of its own: each new file of vosk-setup is taken away as
// soon as it shows, and a link to root's file is put under its name. Counts its swaps.
class Swapper {
public:
    Swapper(const std::string& dir, const std::string& target) {
        EXPECT_EQ(pipe(countPipe), 0);
        child = fork();
        if (child == 0) Swap(dir, target);
        close(countPipe[1]);
    }
    // Ends the swapper and gives the number of names it swapped.
    long Stop() {
        kill(child, SIGTERM);
        long swaps = 0;
        EXPECT_EQ(read(countPipe[0], &swaps, sizeof swaps), static_cast<ssize_t>(sizeof swaps));
        close(countPipe[0]);
        waitpid(child, nullptr, 0);
        return swaps;
    }

private:
    static inline volatile sig_atomic_t stopAsked = 0;

    [[noreturn]] void Swap(const std::string& dir, const std::string& target) {
        signal(SIGTERM, [](int) { stopAsked = 1; });
        if (setgid(BoardUser) != 0 || setuid(BoardUser) != 0) _exit(1);
        long swaps = 0;
        while (stopAsked == 0) {
            DIR* d = opendir(dir.c_str());
            if (d == nullptr) continue;
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (e->d_type == DT_LNK || name[0] != '.' || name.find(".EXE.") == std::string::npos) continue;
                const std::string path = dir + "/" + name;
                if (unlink(path.c_str()) == 0 && symlink(target.c_str(), path.c_str()) == 0) ++swaps;
            }
            closedir(d);
        }
        if (write(countPipe[1], &swaps, sizeof swaps) != static_cast<ssize_t>(sizeof swaps)) _exit(1);
        _exit(0);
    }

    int countPipe[2] = {-1, -1};
    pid_t child = -1;
};

// Each system call of vosk-setup waits 3 ms, so the swapper gets between any two of them:
// root's file (0600, in a directory of root's) stays as it was, and a run either puts the
// programs in place or fails and says so; none reports success over a swapped name.
TEST_F(RootSetup, ANameSwappingOwnerNeverTurnsTheWorkOntoRootsFile) {
    if (!harness::FileExists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    const std::string secretDir = temp / "root-only";
    fs::create_directory(secretDir);
    chmod(secretDir.c_str(), 0700);
    const std::string secret = secretDir + "/secret";
    harness::WriteFile(secret, "root's own");
    chmod(secret.c_str(), 0600);
    const struct stat before = Stat(secret);

    const std::vector<std::string> strace = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=all:delay_enter=3000"};
    Swapper swapper(module, secret);
    int failed = 0;
    constexpr int Runs = 25;
    for (int run = 0; run < Runs; ++run) {
        const harness::RunResult r = Setup(module, strace);
        if (r.exitCode == 0) {
            for (const std::string& p : Programs) ExpectNewProgram(p);
        } else {
            ++failed;
            EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
            EXPECT_TRUE(Holds(r.err, "vosk-setup: ")) << r.err;
            EXPECT_FALSE(Holds(r.out, "refreshed") || Holds(r.out, " holds ")) << r.out;
        }
    }
    const long swaps = swapper.Stop();
    EXPECT_GT(swaps, 0) << "the swapper never got between two calls: the test showed nothing";
    EXPECT_GT(failed, 0) << swaps << " swaps, yet every run succeeded";
    const struct stat after = Stat(secret);
    EXPECT_EQ(harness::ReadFile(secret), "root's own");
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
}

// A program replaced keeps its owner, group and mode; one put there new is root's with
// rwxr-xr-x; a directory made for it takes the owner of the directory it is made in.
TEST_F(RootSetup, KeepsTheOwnerAndModeOfWhatItReplaces) {
    harness::WriteFile(module + "/VOSKPREP.EXE", "old");
    ASSERT_EQ(chown((module + "/VOSKPREP.EXE").c_str(), BoardUser, BoardUser + 1), 0);
    chmod((module + "/VOSKPREP.EXE").c_str(), 0750);
    harness::RunResult r = Setup(module);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const std::string& p : Programs) ExpectNewProgram(p);
    struct stat st = Stat(module + "/VOSKPREP.EXE");
    EXPECT_EQ(st.st_uid, BoardUser);
    EXPECT_EQ(st.st_gid, BoardUser + 1);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    st = Stat(module + "/VOSKMNT.EXE");
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    r = Setup(module + "/SUB/VOSK");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Stat(module + "/SUB").st_uid, BoardUser);
    EXPECT_EQ(Stat(module + "/SUB/VOSK").st_gid, BoardUser);
}

// A directory of root's is a module directory only when made for a board: empty, or
// holding the module's files already.
TEST_F(RootSetup, ADirectoryOfRootsMustBeMadeForABoard) {
    const std::string roots = temp / "roots";
    fs::create_directory(roots);
    harness::WriteFile(roots + "/config", "root's");
    harness::RunResult r = Setup(roots);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Holds(r.err, "belongs to root and holds files of no board")) << r.err;
    EXPECT_EQ(harness::FileNames(roots), std::vector<std::string>{"config"});
    harness::WriteFile(roots + "/vosk.exe", "the module");
    r = Setup(roots);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(harness::FileNames(roots).size(), 5u);
}

// A link on the way is followed when root made it, or when its owner owns what it leads
// to; the board's user's link to a directory of root's is not.
TEST_F(RootSetup, FollowsOnlyLinksThatTheirOwnersCouldNotHaveTurned) {
    const std::string roots = temp / "roots";
    fs::create_directory(roots);
    const std::string planted = module + "/TO-ROOT";
    ASSERT_EQ(symlink(roots.c_str(), planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), BoardUser, BoardUser), 0);
    harness::RunResult r = Setup(planted + "/VOSK");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Holds(r.err, "TO-ROOT: a link whose owner (user 2000) does not own")) << r.err;
    EXPECT_EQ(harness::FileNames(roots), std::vector<std::string>{});

    const std::string own = module + "/OWN";
    fs::create_directory(own);
    ASSERT_EQ(chown(own.c_str(), BoardUser, BoardUser), 0);
    const std::string ownLink = temp / "board-link";
    ASSERT_EQ(symlink(own.c_str(), ownLink.c_str()), 0);
    ASSERT_EQ(lchown(ownLink.c_str(), BoardUser, BoardUser), 0);
    r = Setup(ownLink);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(harness::FileNames(own).size(), 3u);

    const std::string rootLink = temp / "operator-link";
    ASSERT_EQ(symlink(module.c_str(), rootLink.c_str()), 0);
    r = Setup(rootLink);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Holds(r.out, module + " holds")) << r.out;
}

// Runs `program DIR` in a mount namespace of its own with DIR covered: by an empty tmpfs, or
// (a directory the run itself needs: the root, the libraries', /proc, the program's own)
// by itself made read-only. Gives the output, "rc=N", and each name left in the tmpfs.
std::string RunCovered(const std::string& program, const std::string& dir, bool tmpfs) {
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        auto fail = [&](const char* what) {
            dprintf(out[1], "the namespace: %s: %s\n", what, strerror(errno));
            _exit(3);
        };
        if (unshare(CLONE_NEWNS) != 0) fail("unshare");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("private mounts");
        if (tmpfs && mount("vosk-test", dir.c_str(), "tmpfs", 0, nullptr) != 0) fail("tmpfs");
        if (!tmpfs && (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                       mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
            fail("read-only");
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (chdir("/") != 0) _exit(126);
            execl(program.c_str(), program.c_str(), dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        dprintf(out[1], "rc=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (DIR* d = tmpfs ? opendir(dir.c_str()) : nullptr) {
            while (const dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    dprintf(out[1], "left %s\n", e->d_name);
            closedir(d);
        }
        _exit(0);
    }
    close(out[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return report;
}

// Whether `dir` is `path` or holds it.
bool Within(const fs::path& dir, const fs::path& path) {
    const std::string d = dir.string();
    const std::string p = path.string();
    return d == "/" || p == d || p.starts_with(d + "/");
}

// Each system directory, covered in a mount namespace of the test's own so that nothing
// real is touched: refused, and nothing written there. The programs run from a directory
// beside the build's, so that the temporary directory too can be covered by a tmpfs.
TEST(RootSetupNamespace, RefusesEachSystemDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount in a namespace of its own";
    if (system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "unshare -m is not available here";
    const fs::path bin = fs::path(harness::BinDir()).parent_path() / ("setup-ns-" + std::to_string(getpid()));
    fs::create_directories(bin);
    fs::copy_file(harness::Program("vosk-setup"), bin / "vosk-setup", fs::copy_options::overwrite_existing);
    for (const std::string& p : Programs) harness::WriteFile(bin / p, "the new " + p);
    std::vector<fs::path> needed = {"/proc/self", fs::canonical(bin)};
    for (const char* lib : {"/lib64/ld-linux-x86-64.so.2", "/lib/x86_64-linux-gnu/libc.so.6", "/lib64", "/lib"})
        if (fs::exists(lib)) needed.push_back(fs::canonical(lib));
    needed.insert(needed.end(), {"/lib64", "/lib", "/usr/lib64"});
    for (const char* dir : {"/", "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib64", "/media", "/mnt", "/opt",
                            "/proc", "/root", "/run", "/sbin", "/srv", "/sys", "/tmp", "/usr", "/usr/local",
                            "/usr/lib", "/usr/share", "/usr/bin", "/usr/local/bin", "/var", "/var/lib"}) {
        if (!fs::is_directory(dir)) continue;
        const fs::path real = fs::canonical(dir);
        bool tmpfs = true;
        for (const fs::path& n : needed) tmpfs = tmpfs && !Within(real, n) && !Within(dir, n);
        const std::string report = RunCovered((bin / "vosk-setup").string(), dir, tmpfs);
        EXPECT_EQ(report, "vosk-setup: " + real.string() + " is a system directory, no board's module directory\nrc=1\n")
            << dir << (tmpfs ? " under a tmpfs" : " made read-only");
    }
    fs::remove_all(bin);
}

}  // namespace
