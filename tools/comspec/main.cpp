// Command interpreter stand-in: runs "/C program arguments" and returns the program's exit
// code. The program is looked for case-insensitively in the current directory and then in
// each directory of PATH; its arguments are the rest split on blanks. No shell is involved.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/process.h"

extern char** environ;

namespace {

// Runs of blanks give no empty words. Only the space splits: tabs and quotes stay in the word they
// stand in.
std::vector<std::string> SplitBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The regular-file check matters because a directory can pass the X_OK test too.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The entry of `dir` that `name` names, as DOS finds it: spelled exactly so, otherwise the
// first in byte order among those equal but for letter case; trailing dots are no part of it.
std::optional<std::string> FindEntry(const std::string& dir, std::string_view name) {
    while (!name.empty() && name.back() == '.') name.remove_suffix(1);
    std::optional<std::string> best;
    // With the error code given, a directory that cannot be opened yields no entries instead of
    // throwing, so the search moves on to the next one.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string found = entry.path().filename().string();
        if (found == name) return found;
        // Directory order is unspecified, so the smallest match is kept until the whole directory
        // has been read; an exact match ends the search at once.
        if (SameIgnoringCase(found, name) && (!best || found < *best)) best = found;
    }
    return best;
}

std::optional<std::string> FindIn(const std::string& dir, const std::string& name) {
    std::vector<std::string> candidates{name};
    // A name with any dot is tried only as it stands: "PROG." looks for PROG alone, while "PROG"
    // tries PROG, PROG.COM and PROG.EXE in that order.
    if (name.find('.') == std::string::npos) {
        candidates.push_back(name + ".COM");
        candidates.push_back(name + ".EXE");
    }
    for (const std::string& candidate : candidates) {
        if (auto entry = FindEntry(dir, candidate)) {
            std::string path = dir + "/" + *entry;
            // A match that cannot be run does not end the search; the next candidate is tried.
            if (IsExecutableFile(path)) return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FindProgram(const std::string& name) {
    // A name with a path in it is checked at that one place, with no extension added and no search
    // of PATH.
    if (name.find_first_of("/\\:") != std::string::npos) {
        std::string path = name[0] == '/' ? name : platform::HostPathOf(name);
        if (IsExecutableFile(path)) return path;
        return std::nullopt;
    }
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr)
        if (auto found = FindIn(cwd, name)) return found;
    const char* pathVar = std::getenv("PATH");
    std::string dirs = pathVar != nullptr ? pathVar : "";
    size_t start = 0;
    // The <= lets the last part end the loop: for "/a:/b" (size 5) start goes 0, 3, 6. Empty parts
    // are skipped.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty())
            if (auto found = FindIn(dir, name)) return found;
        start = end + 1;
    }
    return std::nullopt;
}

// Takes its own copy of the words because argv needs writable pointers, which stay valid until the
// child has been waited for. The first word goes in as typed, while path is the file that is
// started.
int Run(const std::string& path, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so rc is printed and not errno.
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        std::fprintf(stderr, "COMMAND.EXE: cannot start %s: error %d\n", path.c_str(), rc);
        return 1;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so only EINTR is tried again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 1;
    // A program ended by a signal gives 128 plus its number: signal 9 returns 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    platform::StartProcess(argc, argv);
    std::string tail = platform::CommandTail();
    // Without this cut a carriage return would become part of the last word.
    if (const size_t cr = tail.find('\r'); cr != std::string::npos) tail.resize(cr);
    const size_t start = tail.find_first_not_of(' ');
    // The size check comes first so that tail[start + 1] exists. No blank is needed after the
    // letter: "/CPROG" runs PROG.
    if (start == std::string::npos || tail.size() < start + 2 || tail[start] != '/' ||
        (tail[start + 1] != 'C' && tail[start + 1] != 'c')) {
        std::fprintf(stderr, "COMMAND.EXE: only \"/C program arguments\" is supported\n");
        return 1;
    }
    std::vector<std::string> words = SplitBlanks(tail.substr(start + 2));
    // A bare "/C" starts nothing and counts as success.
    if (words.empty()) return 0;
    std::optional<std::string> path = FindProgram(words[0]);
    if (!path) {
        std::fprintf(stderr, "COMMAND.EXE: Bad command or file name: %s\n", words[0].c_str());
        return 1;
    }
    return Run(*path, words);
}
