#pragma once
// Putting the module's programs into a board's module directory on the host: the directory
// is opened once and every name is taken relative to it; each program is written under a
// name of its own made exclusively (never through a link), given its rights on the open
// file, flushed, and renamed over the old program in one step.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What a step did: done, the name asked for was taken already, a name that Remove left in
// place (a directory, or on Windows a program still running), a directory that Open would
// have made is a system directory (`reason` holds its path), or a failure with the system's
// own words for it ("Permission denied").
struct HostStatus {
    enum class Kind { Done, NameTaken, Kept, SystemDirectory, Failed };
    Kind kind = Kind::Done;
    std::string reason;
    bool ok() const { return kind == Kind::Done; }
    static HostStatus Failure(std::string why) { return {Kind::Failed, std::move(why)}; }
};

// What stands under a name in a directory: nothing, an ordinary file with that one name,
// or anything else (a link, a directory, a device, a file with a second name).
enum class EntryKind { Missing, OrdinaryFile, Other };

class HostDirectory {
public:
    HostDirectory();  // one that names no directory yet

    // Opens the directory that a host path names, byte for byte, one component at a time
    // from the root or the current directory. A link on the way is followed only when root
    // owns it or its owner owns what it leads to (anyone else could have pointed it
    // anywhere). With `make`, missing directories are made as `mkdir -p` makes them; one
    // made as root takes the owner and group of the directory it is made in.
    static HostStatus Open(std::string_view path, bool make, HostDirectory& out);

    // The directory's real path (links resolved), for messages.
    const std::string& Path() const;

    // Whether the directory is one of the system's own (on POSIX: the root, a directory of
    // the file-system hierarchy, or one inside /bin, /boot, /dev, /etc, /lib*, /proc, /sbin,
    // /sys or /usr but /usr/local; on Windows: a drive's root, the Windows directory or one
    // inside it, Program Files, ProgramData, the users' directory). Open refuses to make one.
    bool IsSystemDirectory() const;
    // Whether the system's own account owns it (root on POSIX; never on Windows).
    bool OwnedBySystem() const;
    bool SameAs(const HostDirectory& other) const;

    // Keeps another run of this program away from the directory until this value goes away
    // (waits up to 10 s for one that is at work there).
    HostStatus Lock();

    std::vector<std::string> Names() const;
    EntryKind Kind(std::string_view name) const;
    // Takes the name away: a file or a link, not what it leads to. A directory, or on
    // Windows a program still running, is Kept.
    HostStatus Remove(std::string_view name) const;

    // Writes the file `name` of `from` here as `temp` (NameTaken when that name exists),
    // with the owner and mode of the ordinary file `name` here when there is one (else
    // rwxr-xr-x and this process's owner), flushes it and renames it over `name`. On
    // Windows, where a running program cannot be replaced, the old program is first renamed
    // aside to `aside` and removed when it is no longer running. Whether `name` held a
    // program before is told in `replaced`.
    HostStatus PlaceProgram(const HostDirectory& from, std::string_view name, std::string_view temp,
                            std::string_view aside, bool& replaced) const;

    // Makes the directory's changes (the renames) durable.
    HostStatus Flush() const;

    // Each backend's own: what it holds open, and how it is let go.
    struct State;
    struct StateDeleter {
        void operator()(State* gone) const;
    };

private:
    std::unique_ptr<State, StateDeleter> state;
};

// The directory that holds the running program, opened.
HostStatus OpenProgramDirectory(HostDirectory& out);

}  // namespace platform
