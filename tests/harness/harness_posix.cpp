// The harness's system half on POSIX: temporary directories, attributes, and programs run
// by fork and exec in a session of their own.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/harness/harness.h"
#include "tests/harness/harness_system.h"

extern char** environ;

namespace harness {

namespace {

// Builds the child's environment as "NAME=value" strings. Inherited entries that the run unsets or
// replaces are left out first, then the run's own are appended, so a name in both env and unsetEnv
// ends up set.
std::vector<std::string> BuildEnvironment(const RunOptions& options, const std::string& workDir) {
    std::vector<std::pair<std::string, std::string>> extra = options.env;
    extra.emplace_back("VOSK_SCREEN_CAPTURE", workDir + "/screen.cap");
    if (options.keyScript) extra.emplace_back("VOSK_KEY_SCRIPT", workDir + "/keys.txt");
    auto dropped = [&](const std::string& name) {
        if (std::find(options.unsetEnv.begin(), options.unsetEnv.end(), name) != options.unsetEnv.end()) return true;
        return std::any_of(extra.begin(), extra.end(), [&](const auto& kv) { return kv.first == name; });
    };
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (!dropped(entry.substr(0, entry.find('=')))) result.push_back(entry);
    }
    for (const auto& [name, value] : extra) result.push_back(name + "=" + value);
    return result;
}

// The pointers lead into `strings`, which must outlive them and stay unchanged; the closing null
// is what execve needs to find the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
// `release` is a pipe that the child waits on until every writer has closed it (-1: none).
[[noreturn]] void ExecChild(const RunOptions& options, const char* dir, const char* outPath,
                            const char* errPath, char** argv, char** envp, const int* release) {
    if (release != nullptr) {
        // The child must close its own copy of the write end first, or it would count as a writer
        // itself and the read below would never see end of file. Nothing is ever written to the
        // pipe: read returns 0 once the last writer is gone, and only an interrupted read is
        // repeated.
        close(release[1]);
        char byte;
        while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        close(release[0]);
    }
    // Makes the child leader of a new session and process group whose id is its pid, which lets
    // Wait kill the whole group.
    setsid();
    if (*dir != '\0' && chdir(dir) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // An ignored signal stays ignored across execve, so a write past the size limit fails with an
    // error instead of killing the program.
    if (options.ignoreSigxfsz) signal(SIGXFSZ, SIG_IGN);
    if (options.fileSizeLimit) {
        rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(argv[0], argv, envp);
    // Reached only when execve fails. _exit leaves alone the stdio buffers copied from the parent,
    // which exit would flush a second time. Code 127 means the program did not start, 126 that its
    // setup failed.
    _exit(127);
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // missing.
    return lstat(path.c_str(), &st) == 0;
}

bool SetDosAttrib(const std::string& path, uint8_t attributes) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", attributes);
    return setxattr(path.c_str(), "user.DOSATTRIB", text, std::strlen(text), 0) == 0;
}

namespace {

Running StartHeld(const std::string& program, const RunOptions& options, const int* release) {
    Running running = PrepareRun(options);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    std::vector<std::string> envStrings = BuildEnvironment(options, running.workDir);
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<char*> envp = Pointers(envStrings);
    std::string outPath = running.workDir + "/stdout";
    std::string errPath = running.workDir + "/stderr";

    // All strings and pointer arrays are built before the fork, because the child may not allocate
    // memory between fork and exec.
    running.pid = fork();
    if (running.pid < 0) throw std::runtime_error("fork failed");
    if (running.pid == 0) {
        ExecChild(options, options.dir.c_str(), outPath.c_str(), errPath.c_str(), argv.data(), envp.data(),
                  release);
    }
    return running;
}

}  // namespace

Running Start(const std::string& program, const RunOptions& options) {
    return StartHeld(program, options, nullptr);
}

std::vector<Running> StartTogether(const std::string& program, const std::vector<RunOptions>& runs) {
    int release[2];
    if (pipe(release) != 0) throw std::runtime_error("pipe failed");
    std::vector<Running> running;
    for (const RunOptions& options : runs) running.push_back(StartHeld(program, options, release));
    // The parent's write end stays open until the last fork, so no child can get past its read
    // early. Closing it here lets them go, once each child has also closed the copy it inherited.
    close(release[0]);
    close(release[1]);
    return running;
}

bool Finished(Running& running) {
    siginfo_t info{};
    // WNOWAIT leaves the ended child to be collected by Wait. With WNOHANG waitid also returns 0
    // while the child still runs, but si_pid then stays 0, hence the comparison.
    return waitid(P_PID, static_cast<id_t>(running.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == running.pid;
}

std::string Interpreter() { return StandIn("COMMAND.EXE"); }

bool EnvironmentNamesIgnoreCase() { return false; }

bool DriveMapInUse() { return true; }
bool FilesHaveExecuteBits() { return true; }
bool OpenFilesCanBeReplaced() { return true; }
bool SymbolicLinksCanBeMade() { return true; }

char PathSeparator() { return ':'; }

std::string StandardErrorLineEnd() { return "\n"; }

RunResult Wait(Running& running) {
    RunResult result;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(running.pid, &status, WNOHANG);
        if (done == running.pid) break;
        if (NowMs() > running.deadlineMs) {
            // The negative pid reaches the child's whole group, including programs it started. The
            // second kill covers a child that has not yet called setsid and so has no group of its
            // own.
            kill(-running.pid, SIGKILL);
            kill(running.pid, SIGKILL);
            waitpid(running.pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A program may exit by itself between the deadline check and the kill; the run still counts
    // as timed out, and exitCode stays -1.
    if (WIFEXITED(status) && !result.timedOut) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    CollectOutputs(running, result);
    return result;
}

}  // namespace harness
