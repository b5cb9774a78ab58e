#include "platform/process.h"
#include "platform/command_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/internal/backend.h"
#include "platform/internal/host_process.h"
#include "platform/posix/dos_errno.h"
#include "platform/dos_files.h"
#include "platform/internal/dos_names.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"

extern char** environ;

namespace platform {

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

DosError SpawnError(int e) {
    if (e == ENOMEM || e == EAGAIN) return DosError::NotEnoughMemory;
    if (e == ENOENT) return DosError::FileNotFound;
    return DosErrorFromErrno(e);
}

// Runs the program at `path` with `words` as its argv, and waits for its exit code.
DosResult<int> SpawnAndWait(const std::string& path, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return {0, SpawnError(rc)};
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {0, DosError::GeneralFailure};
    }
    if (WIFEXITED(status)) return {WEXITSTATUS(status), DosError::None};
    return {128 + WTERMSIG(status), DosError::None};
}

}  // namespace

void StartProcess(int argc, char** argv) {
    ProcessState& p = Process();
    p.args.clear();
    for (int i = 1; i < argc; ++i) p.args.emplace_back(argv[i]);
    // Past a file-size limit a write comes back short, as on a full DOS disk, instead of
    // the signal ending the program.
    signal(SIGXFSZ, SIG_IGN);
    // Before any file: at the open-file limit the failure line still has a screen.
    local_screen::Claim();
}

std::string CommandTail() {
    std::string tail;
    for (const std::string& a : Process().args) {
        if (!tail.empty() || &a != &Process().args.front()) tail += ' ';
        tail += a;
    }
    return tail;
}

std::string ProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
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

bool MayRun(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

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

}  // namespace platform
