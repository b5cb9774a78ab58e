#pragma once
// An in-memory host for the DOS file service: a tree of drives, directories, files, links
// and devices, the opens that stand on each file with their sharing, a disk that can fill,
// and host calls that can be made to fail. A test target links platform/dos_files.cpp (and
// the shared parts it needs) with fake_host.cpp in place of a backend, so the DOS rules are
// tried on cases a real disk gives rarely, the same on every system.
//
// Paths here are full DOS paths ("C:\DIR\FILE.DAT"), looked up without regard to letter
// case; a node keeps the spelling it was made with.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#ifndef VOSK_FAKE_HOST
#error "platform/testing/fake_host/fake_host.h is for targets that link vosk_fake_host"
#endif
#include "platform/dos_error.h"
#define VOSK_PLATFORM_TESTING_INTERNALS
#include "platform/internal/dos_sharing.h"
#undef VOSK_PLATFORM_TESTING_INTERNALS

namespace platform::fake_host {

// The host calls of platform/internal/host_files.h (and CopyRights), each counted apart.
enum class Call : uint8_t {
    Resolve,
    Open,
    SetCreatedAttributes,
    Read,
    Write,
    CutHere,
    Seek,
    Flush,
    Close,
    Delete,
    MakeDirectory,
    Rename,
    Replace,
    GetAttributes,
    SetAttributes,
    ListDirectory,
    CopyRights,
};
constexpr int CallKinds = static_cast<int>(Call::CopyRights) + 1;
std::string_view NameOf(Call call);

// An empty drive C:, current at its root; no opens, no faults, no limit on the disk, and the
// DOS drive state forgotten so that it is read from the fake again.
void Reset();
void AddDrive(char letter);
void AddDirectory(std::string_view path);
void AddFile(std::string_view path, std::string_view bytes, uint8_t attributes = 0);
// A link to `target` (a full path, which may name nothing). A refused link is one the host's
// walk does not follow (one that leads off the board).
void AddLink(std::string_view path, std::string_view target, bool refused = false);
// Something that is no ordinary file: a FIFO or a device.
void AddDevice(std::string_view path);
// Another process holds the file open with `share`; an open that sharing keeps out of it is
// refused with `refusal` (SharingViolation, or LockViolation for a file with locked bytes).
void HoldOpen(std::string_view path, ShareOpen share, DosError refusal = DosError::SharingViolation);

// The bytes the disk may still take; what a write cannot place there is not written.
void SetFreeSpace(uint64_t bytes);
// The most bytes one host read or write moves (0: all asked for), to make the service loop.
void SetTransferLimit(uint32_t bytes);

// Fault injection: the `nth` call of `call` from now (1 = the next) fails with `error`
// and changes nothing (a failing close still lets go of the file, as a system's does).
void FailCall(Call call, uint32_t nth, DosError error);
bool FaultFired();
// Calls made since Reset.
uint32_t CallCount(Call call);
// While one lives, the calls made are clean-up that the caller knowingly ignores: a fault
// that fires in one is counted apart (FaultFiredInIgnored).
class IgnoredCalls {
public:
    IgnoredCalls();
    ~IgnoredCalls();
    IgnoredCalls(const IgnoredCalls&) = delete;
    IgnoredCalls& operator=(const IgnoredCalls&) = delete;
};
bool FaultFiredInIgnored();
// The next call of `call` is such clean-up too, made inside code that cannot be marked: a
// look whose failure the caller passes over by design.
void IgnoreNext(Call call);

// What the tree holds: each node by its spelled path, as "dir", "device", "link->TARGET" or
// "file[attributes]:bytes".
using Tree = std::map<std::string, std::string>;
Tree Snapshot();
std::optional<std::string> Contents(std::string_view path);  // a file's bytes
std::optional<uint8_t> AttributesOf(std::string_view path);
// Host files open in this process (the other processes' holds left out).
int OpenFiles();

}  // namespace platform::fake_host
