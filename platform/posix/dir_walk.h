#pragma once
// The walk from a drive's root to a name, one component at a time, each directory opened
// relative to the one before it, so that no name is ever looked up again by a host path
// that someone could change between two calls.
//
// The rule for links: a symbolic link that root owns is followed; one that another user
// owns is followed only to an entry that the same user owns (its owner could have pointed
// it anywhere), and refused otherwise. Real directories are entered whoever owns them.
#include "platform/internal/private.h"

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/internal/host_files.h"

namespace platform::host {

// An opened directory (O_PATH), closed when the last holder lets it go.
struct OpenedDirectory {
    int fd = -1;
    explicit OpenedDirectory(int opened) : fd(opened) {}
    OpenedDirectory(const OpenedDirectory&) = delete;
    OpenedDirectory& operator=(const OpenedDirectory&) = delete;
    ~OpenedDirectory();
};
using DirectoryRef = std::shared_ptr<const OpenedDirectory>;

// Where a resolved name stands: its directory and its name there as the host spells it, and,
// for a link the rule lets through, where what it leads to stands. `dir` is null when the
// name's own directory could not be reached.
struct Location {
    DirectoryRef dir;
    std::string name;
    DirectoryRef targetDir;  // for anything but a link: `dir`
    std::string targetName;  // for anything but a link: `name`
    struct stat target {};   // what the name leads to (valid when the entry exists)
};

}  // namespace platform::host

namespace platform::posix::walk {

using host::DirectoryRef;

// What a walk of DOS components below a host directory found.
struct Walked {
    DosError error = DosError::None;  // on the way: PathNotFound, AccessDenied (the link rule), ...
    host::Entry entry;
    std::shared_ptr<host::Location> at;  // null when the walk failed on the way
    // The host path as found (for messages and helpers); on a failure, the names as given.
    std::string path;
};

// Walks `parts` (no '.' or '..' left) below `root`, the host directory of a drive or the
// start directory. A missing last component keeps the spelling given; wildcards in it name
// nothing. The directories on the way are kept for later walks in this run.
Walked WalkDos(const std::string& root, const std::vector<std::string>& parts);

// Keeps `dir` as the directory that `parts` below `root` name for the rest of the run,
// wherever it is moved: the current directory, whose names are then found from it without a
// walk. NothingKept: none kept yet (the start directory is to be kept first).
void KeepEntered(const std::string& root, const std::vector<std::string>& parts, const DirectoryRef& dir);
bool NothingKept();

// The directory an open descriptor names, held from now on; null for -1.
DirectoryRef Adopt(int fd);
// Opens `name` in `dir` without following a link at it; -1 with errno set on failure.
int OpenAt(const DirectoryRef& dir, const std::string& name, int flags, mode_t mode = 0);
// A descriptor of `dir` that can be read, listed or flushed (O_PATH ones cannot); -1 on failure.
int ReadableDirectory(const DirectoryRef& dir);
// Forgets every directory kept (the tests' fresh start, and a drive map that changes).
void ForgetWalked();

}  // namespace platform::posix::walk
