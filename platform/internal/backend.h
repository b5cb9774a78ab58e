#pragma once
// What each system backend (posix/, win32/) gives the shared parts of the layer: the whole
// list of its duties. The programs never include this; they see only the service headers.
//
// Declared here (platform::backend): the clock, the standard streams, the local keyboard,
// the lock file's byte locks and the drives (which letters are drives, where each root is,
// where the process started).
// Declared in the headers included below, each for the service it serves:
// - platform/internal/host_files.h (platform::host): a name resolved on its drive, files
//   opened, read, written, flushed, renamed, replaced and listed, attributes;
// - platform/internal/host_process.h (platform::host): a program run, a file's rights copied,
//   whether files may be made in a directory;
// - platform/internal/local_screen.h (platform::local_screen): the screen drawn, the bell;
// - platform/internal/dos_sharing.h: CompatibilityModeKept, whether the sharing rules keep
//   DOS's compatibility mode.
// The public services that are only the system's calls, which each backend implements
// whole: platform/board_query.h (but the DOS half of CheckCanCreateFiles), program_copy.h
// and program_query.h (the POSIX backend also command_program.h); of platform/process.h,
// the process's start, its command tail, path and environment, and StdoutTerminalOf; of
// platform/dos_files.h, HostPathOf and DosPathOf.
#include "platform/internal/private.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/internal/dos_sharing.h"
#include "platform/internal/host_files.h"
#include "platform/internal/host_process.h"
#include "platform/internal/local_screen.h"
#include "platform/internal/test_state.h"

namespace platform::backend {

// The drives (the state over them: platform/internal/dos_drives.h). The host directory each
// letter's root stands for (index 0 = A), found once at first use; empty for no drive.
using DriveRoots = std::array<std::string, 26>;
DriveRoots FindDriveRoots();
// Where the process started: the drive and the components below its root that hold the
// working directory or, with `drive` 0, the host directory that no drive holds (empty where
// the system has no name for it either).
struct StartPlace {
    char drive = 0;
    std::vector<std::string> parts;
    std::string unmapped;
};
StartPlace StartDirectory(const DriveRoots& roots);
// The host path of `parts` below the host directory `root`.
std::string HostPathBelow(const std::string& root, const std::vector<std::string>& parts);
// Moves the process's working directory to `hostDir` (`dirHandle`, when not -1: that
// directory, already opened), for the programs started later; one that cannot be entered
// leaves it where it is.
void FollowDirectory(const std::string& hostDir, intptr_t dirHandle);
// Forgets what the backend keeps of directories it walked, with the drive state.
void ForgetDriveWalks();

// The host's local time of day, to the millisecond.
struct LocalTime {
    DosDate date;
    DosTime time;
    int millisecond = 0;
};
LocalTime LocalNow();
// Milliseconds of the host's monotonic counter.
uint64_t MonotonicMs();
// Sleeps at least `milliseconds`, through interruptions.
void Sleep(uint32_t milliseconds);

// Writes all of `bytes` to the process's standard output or standard error, as the system
// takes them (a closed stream takes nothing), and the line end of a line written there.
enum class StandardStream { Output, Error };
void WriteStandard(StandardStream stream, std::string_view bytes);
std::string_view StandardLineEnd();

// The local keyboard: whether a key already decoded waits to be read, and the next key code
// from it (waiting for one). The shared part has made sure a screen is there first.
bool LocalKeyPending();
uint8_t ReadLocalKey();

// A lock file opened for byte-range locks: its handle, and what tells its file apart from
// every other (so that two names of one file are one lock).
struct LockFile {
    intptr_t handle = -1;
    uint64_t volume = 0;
    uint64_t index = 0;
};
// Opens the lock file that `name` resolved for reading and writing, making it (hidden) when
// missing, with the owner and rights that let whoever may write `guardedDosName` (the file
// it guards, or a directory) take it; a read-only file, a link, or one that is no ordinary
// file, is AccessDenied.
DosResult<LockFile> OpenLockFile(const host::Resolved& name, std::string_view guardedDosName);
// None when this open now holds the exclusive lock on byte `offset`; LockViolation while
// another open holds it; else the failure. Never waits.
DosError TryLockByte(const LockFile& file, uint32_t offset);
// The same, waiting in the system for the byte at most `timeoutMs` (WaitForever: no bound):
// LockViolation when the bound passes first.
DosError WaitLockByte(const LockFile& file, uint32_t offset, uint32_t timeoutMs);
void UnlockByte(const LockFile& file, uint32_t offset);
void CloseLockFile(const LockFile& file);
// The running process's id: a child made by fork has a table of locks that are not its own.
uint32_t ProcessId();

}  // namespace platform::backend

namespace platform::keyboard {
// Ends the program for want of keys: the screen brought up to date, the message on standard
// error, the exit code (3: the keys ran out).
[[noreturn]] void EndForWantOfKeys(const std::string& message, int code = 3);
}  // namespace platform::keyboard
