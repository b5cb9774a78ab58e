#pragma once
// What each backend gives the DOS file service (platform/dos_files.cpp): the system's own
// calls on host paths, with host results. The DOS rules (which error, in which order, the
// handle table, the extended error) are the service's; the backend only names and opens.
#include "platform/internal/private.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/internal/dos_path.h"
#include "platform/internal/dos_sharing.h"

namespace platform::host {

// What stands under a host name. `named`: the directory holds an entry of that name (a link
// that leads nowhere included); the rest describe what the name leads to.
struct Entry {
    bool named = false;
    bool exists = false;     // it leads to something
    bool directory = false;
    bool ordinary = false;   // a file on a disk: no directory, FIFO or device
    bool readOnly = false;
    bool link = false;       // the name itself is a link (on Windows, any reparse point)
    bool refused = false;    // a link the walk may not follow (see the backend's walk)
};

// Where a resolved name stands, as the backend found it (POSIX: the opened directory that
// holds it); null where the backend works on host paths.
struct Location;

// A DOS name mapped to the host: the drive, the components from the drive's root with '.'
// and '..' applied, the host path and what stands there. `error`: the drive is invalid or a
// directory on the way is missing (a missing last component is no error here).
struct Resolved {
    DosError error = DosError::None;
    char drive = 0;
    std::vector<std::string> parts;
    std::string path;
    Entry entry;
    std::string root;  // where `parts` start from on the host
    std::shared_ptr<const Location> at;
};
// Resolves the name on the drive it names, or the current one (platform/dos_drives.cpp).
Resolved Resolve(std::string_view dosName);
// The backend's part of that: the rest of `path`, on the drive `r.drive`, which exists.
void ResolveOnDrive(const DosPath& path, Resolved& r);
// Makes the resolved directory the current one of its drive.
void EnterDirectory(const Resolved& r);

// An open host file: the system's handle as a number.
struct File {
    intptr_t handle = -1;
};
// The process's standard input, output and error (0-2).
File StandardFile(int which);

enum class Disposition { Existing, OpenOrCreate, CreateNew };
// Opens an ordinary file with the sharing rules (AccessDenied for anything else, or for a
// link when writing); a refusal for sharing is SharingViolation or LockViolation.
DosResult<File> Open(const Resolved& r, ShareOpen share, Disposition how);
// Gives a file just made its DOS attributes.
DosError SetCreatedAttributes(File f, const Resolved& r, uint8_t attributes);
// One read or write of at most `count` bytes; 0 read at the end, 0 written when the disk is full.
DosResult<uint32_t> Read(File f, void* buffer, uint32_t count);
DosResult<uint32_t> Write(File f, const void* buffer, uint32_t count);
// Cuts the file at its current position.
DosError CutHere(File f);
enum class From { Start, Current, End };
DosResult<int64_t> Seek(File f, int32_t offset, From from);
// Writes the file's data through to the device (and, for a file it made, its name).
DosError Flush(File f, bool created);
DosError Close(File f);

DosError Delete(const Resolved& r);
// A directory made for the host by root takes the owner and group of the one it is made in.
DosError MakeDirectory(const Resolved& r);
// Renames where no entry has the new name.
DosError Rename(const Resolved& from, const Resolved& to);
// Puts `from` in the place of `to`, durably: data first, then the names.
DosError Replace(const Resolved& from, const Resolved& to);
DosResult<uint8_t> GetAttributes(const Resolved& r);
DosError SetAttributes(const Resolved& r, uint8_t attributes);

// The entries ('.' and '..' left out) of the directory that the resolved name's last
// component is looked for in (PathNotFound when there is none) whose names `wanted` takes, with their DOS
// attributes and sizes (0 for a directory; a size past 4 GiB reads as 4 GiB - 1).
struct ListedEntry {
    std::string name;
    uint8_t attributes = 0;
    uint32_t size = 0;
};
DosResult<std::vector<ListedEntry>> ListDirectory(const Resolved& r,
                                                  const std::function<bool(std::string_view)>& wanted);

}  // namespace platform::host
