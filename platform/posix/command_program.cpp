#include "platform/command_program.h"

#include <cstdlib>
#include <optional>

#include "platform/internal/dos_names.h"
#include "platform/internal/host_process.h"
#include "platform/posix/host_lookup.h"

namespace platform {

using posix::FindHostEntry;
using posix::JoinHost;

namespace {

// What a directory holds under one of the names a command's program may have.
struct Candidate {
    std::string path;
    bool runnable = false;
};

// The names DOS tries for a command's program, in its order.
std::vector<std::string> NamesToTry(std::string_view name) {
    std::vector<std::string> names{std::string(name)};
    const size_t lastPart = name.find_last_of("\\/:");
    const std::string_view file = lastPart == std::string_view::npos ? name : name.substr(lastPart + 1);
    if (file.find('.') == std::string_view::npos) {
        names.push_back(std::string(name) + ".COM");
        names.push_back(std::string(name) + ".EXE");
    }
    return names;
}

std::optional<Candidate> InHostDirectory(const std::string& dir, const std::vector<std::string>& names) {
    std::optional<Candidate> first;
    for (const std::string& name : names) {
        const auto entry = FindHostEntry(dir, name);
        if (!entry) continue;
        Candidate c{JoinHost(dir, *entry), false};
        c.runnable = host::MayRun(c.path);
        if (c.runnable) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<std::string> SearchPath() {
    const char* value = std::getenv("PATH");
    const std::string dirs = value != nullptr ? value : "";
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t stop = dirs.find(':', start);
        if (stop == std::string::npos) stop = dirs.size();
        result.push_back(stop > start ? dirs.substr(start, stop - start) : std::string("."));
        start = stop + 1;
    }
    return result;
}

DosResult<CommandProgram> Found(const std::optional<Candidate>& c) {
    if (!c) return {{}, DosError::FileNotFound};
    return CommandProgram{c->path, c->runnable};
}

// A DOS path: that file under the drive map, with the extensions DOS tries.
DosResult<CommandProgram> AtDosPath(std::string_view name) {
    std::optional<Candidate> first;
    for (const std::string& n : NamesToTry(name)) {
        const HostName host = ResolveDosName(n);
        if (host.error != DosError::None) return {{}, host.error};
        if (!host.exists) continue;
        Candidate c{host.path, host::MayRun(host.path)};
        if (c.runnable) return Found(c);
        if (!first) first = c;
    }
    return Found(first);
}

}  // namespace

DosResult<CommandProgram> FindCommandProgram(std::string_view name) {
    if (name.empty()) return {{}, DosError::FileNotFound};
    if (name.find_first_of("\\/:") != std::string_view::npos) return AtDosPath(name);
    const std::vector<std::string> names = NamesToTry(name);
    // The current directory first: where a relative DOS name leads (the start directory
    // when no drive holds it). The first directory that holds the program decides: one that
    // cannot be run there is reported, not passed over for another of the name further on.
    const HostName here = ResolveDosName(".");
    if (here.error == DosError::None)
        if (const auto c = InHostDirectory(here.path, names)) return Found(c);
    for (const std::string& dir : SearchPath())
        if (const auto c = InHostDirectory(dir, names)) return Found(c);
    return {{}, DosError::FileNotFound};
}

}  // namespace platform
