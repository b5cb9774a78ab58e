#include "platform/process.h"
#include "platform/command_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/internal/backend.h"
#include "platform/internal/host_process.h"
#include "platform/posix/dos_errno.h"
#include "platform/dos_files.h"
#include "platform/internal/dos_names.h"
#include "platform/internal/dos_path.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"

extern char** environ;

namespace platform {

using posix::DosErrorFromErrno;

namespace {

struct ProcessState {
    std::vector<std::string> args;  // argv[1..]
};

ProcessState& Process() {
    static ProcessState state;
    return state;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// A drive map names directories from the root: a relative one would name another directory
// for each program that starts elsewhere (the host, the installer, the reset, the
// interpreter), and slot lines written under one would lead nowhere under another.
void RefuseRelativeDriveMap() {
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos || DosUpper(std::string(entry.substr(0, 11))) != "VOSK_DRIVE_") continue;
        const std::string_view value = entry.substr(equals + 1);
        if (value.empty() || value.front() == '/') continue;
        const std::string line = std::string(entry) + " is not a directory from the root (/): each program would take it"
                                 " from the directory it starts in. Set it to the whole path (for example " +
                                 std::string(entry.substr(0, equals)) + "=/srv/bbs) for every program.\n";
        WriteAll(STDERR_FILENO, line);
        std::exit(1);
    }
}

// Takes the error number as an argument because posix_spawn returns it instead of setting errno.
DosError SpawnError(int e) {
    if (e == ENOMEM || e == EAGAIN) return DosError::NotEnoughMemory;
    if (e == ENOENT) return DosError::FileNotFound;
    return DosErrorFromErrno(e);
}

// A host may start a program with its standard descriptors closed. The next file opened
// would then take one of them, and be written as standard error (the failure line) or
// taken for a device. /dev/null takes each closed one first, as daemons do.
void FillClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", O_RDWR | O_NOCTTY);
        if (opened == -1) opened = open("/", O_RDONLY | O_DIRECTORY);  // holds the place; writes fail
        if (opened != -1 && opened != fd) close(opened);  // taken by another thread: nothing to do
    }
}

// Runs the program at `path` with `words` as its argv, and waits for its exit code. The
// program is waited for to its end: a wait that fails is tried again (an interruption at
// once, any other failure after a pause, for at most about 10 s of failures); only a child
// that can no longer be waited for, or a wait that keeps failing, is a failure.
DosResult<int> SpawnAndWait(const std::string& path, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return {0, SpawnError(rc)};
    int status = 0;
    constexpr int MaxFailedWaits = 1000;
    for (int failed = 0; waitpid(pid, &status, 0) < 0;) {
        if (errno == EINTR) continue;
        if (errno == ECHILD || ++failed == MaxFailedWaits) return {0, DosError::GeneralFailure};
        usleep(10000);
    }
    if (WIFEXITED(status)) return {WEXITSTATUS(status), DosError::None};
    return {128 + WTERMSIG(status), DosError::None};
}

}  // namespace

void StartProcess(int argc, char** argv) {
    // Past a file-size limit a write comes back short, as on a full DOS disk, instead of
    // the signal ending the program.
    signal(SIGXFSZ, SIG_IGN);
    // A host that ignores SIGCHLD would leave the module unwaitable (its end reaped by the
    // system, the wait failing) and pass the ignoring on to the interpreter and the module.
    signal(SIGCHLD, SIG_DFL);
    FillClosedStandardDescriptors();
    ProcessState& p = Process();
    p.args.clear();
    for (int i = 1; i < argc; ++i) p.args.emplace_back(argv[i]);
    RefuseRelativeDriveMap();
    // Before any file: at the open-file limit the failure line still has a screen.
    local_screen::Claim();
}

std::string CommandTail() {
    std::string tail;
    for (const std::string& a : Process().args) {
        // The address test tells a later argument from the first even while tail is still empty:
        // an empty argument followed by x gives a blank and x, not x alone.
        if (!tail.empty() || &a != &Process().args.front()) tail += ' ';
        tail += a;
    }
    return tail;
}

std::string ProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    // readlink adds no terminating zero, so the length it returned bounds the name.
    return DosPathOf(std::string_view(buffer, static_cast<size_t>(n)));
}

std::vector<std::string> Environment() {
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
    return entries;
}

DosResult<int> RunCommandProgram(const std::string& hostPath, const std::vector<std::string>& words) {
    return SpawnAndWait(hostPath, words.empty() ? std::vector<std::string>{hostPath} : words);
}

namespace host {

bool MayRun(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

DosResult<int> Run(const std::string& path, std::string_view program, std::string_view commandTail) {
    std::vector<std::string> words{std::string(program)};
    if (!commandTail.empty()) words.emplace_back(commandTail);
    return SpawnAndWait(path, std::move(words));
}

}  // namespace host

namespace backend {

void WriteStandard(StandardStream stream, std::string_view bytes) {
    WriteAll(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO, bytes);
}

std::string_view StandardLineEnd() { return "\n"; }

}  // namespace backend

StdoutTerminal StdoutTerminalOf() {
    if (isatty(STDOUT_FILENO) == 0) return {};
    winsize size{};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
    const char* term = std::getenv("TERM");
    const bool colours = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
    return {known ? static_cast<int>(size.ws_col) : 80, colours};
}

}  // namespace platform
