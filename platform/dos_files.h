#pragma once
// DOS file and directory services over the host file system.
//
// Names are DOS names: an optional drive letter and colon, then components
// separated by '\' (or '/'), with '.' and '..'. Each drive letter maps to a
// host directory (VOSK_DRIVE_<letter>=/host/dir; with none set, C: is '/').
// Lookup is case-insensitive per component; new files and directories take
// the name as given. The current drive and each drive's current directory
// are this layer's own state, started from the process's working directory.
//
// Every failing service also records its code as the extended error.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_file_bits.h"

namespace platform {

using DosHandle = int16_t;  // -1 when not open

enum class SeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };

// 3Dh. Opens ordinary files only: a directory, FIFO or device gives AccessDenied, at once.
// A link (on Windows, any reparse point) is read through but never written through: an open
// with write access of a link gives AccessDenied. Where this layer enforces the sharing
// rules itself (POSIX), a file that the process may write but not read is refused too, since
// those rules could not see that open.
DosResult<DosHandle> DosOpen(std::string_view name, uint8_t mode);
// 3Ch: creates or truncates. A link at the name, even one leading nowhere, gives AccessDenied.
DosResult<DosHandle> DosCreate(std::string_view name, uint8_t attributes);
// 5Bh: creates the file only when the name is free; anything under it (a file, a directory,
// a link, a link leading nowhere) gives FileExists and is left as it is.
DosResult<DosHandle> DosCreateNew(std::string_view name, uint8_t attributes);
DosResult<uint16_t> DosRead(DosHandle h, void* buffer, uint16_t count);     // 3Fh: 0 at end of file
// 40h. A full disk is not an error, as on DOS: the count written comes back short. A count of
// 0 cuts the file at the current position.
DosResult<uint16_t> DosWrite(DosHandle h, const void* buffer, uint16_t count);
DosResult<uint32_t> DosSeek(DosHandle h, int32_t offset, SeekOrigin origin);  // 42h
DosError DosClose(DosHandle h);                                               // 3Eh
// DosClose flushes a handle with write access to the device first and reports a failed flush.
DosError DosCommit(DosHandle h);  // 68h: flushes the file's data and size to the device now
// 41h. A link is deleted itself, never what it leads to.
DosError DosDelete(std::string_view name);
// 56h: fails with AccessDenied when the new name exists.
DosError DosRename(std::string_view from, std::string_view to);
// Renames over an existing file in one step: at every moment `to` is the old file or the new one.
// The new file is flushed before the rename and the directory after it, so the change is durable.
// Both must be ordinary files: a link, FIFO or device under either name gives AccessDenied.
DosError DosReplace(std::string_view from, std::string_view to);
DosError DosMakeDir(std::string_view name);    // 39h
DosError DosChangeDir(std::string_view name);  // 3Bh: a name with a drive changes that drive's directory
DosResult<uint8_t> DosGetAttributes(std::string_view name);         // 43h/00
DosError DosSetAttributes(std::string_view name, uint8_t attributes);  // 43h/01

struct FindResult {
    std::string name;  // DOS form as found, e.g. "VOSKGRDG.DAT"
    uint8_t attributes = 0;
    uint32_t size = 0;
};
// 4Eh: a directory that cannot be listed gives its own error (too many open files, ...).
// The first entry matching `name` (wildcards ? and * in the last component) whose
// attributes are allowed by `attributeMask` (hidden, system and directory entries are
// found only when their bits are in the mask, as on DOS).
DosResult<FindResult> DosFindFirst(std::string_view name, uint8_t attributeMask);

uint8_t DosGetDrive();                 // 19h: 0 = A
uint8_t DosSelectDrive(uint8_t drive);  // 0Eh: returns the number of drive letters (26)
// 47h: the current directory of a drive (0 = current, 1 = A) without drive and leading '\'.
DosResult<std::string> DosGetCurrentDir(uint8_t drive);
// The full form "C:\DIR\SUB" of the current drive's current directory ("C:\" at the root).
std::string DosFullCurrentDir();

uint16_t DosVersion();   // 30h: major in the low byte, minor in the high byte
DosError DosExtendedError();  // 59h: code of the last failing service

// The exclusive lock that every program of this system honours, on any machine and either
// system sharing the directory: lock number `lock` of the directory that holds `dosName` (or
// is `dosName`, when it ends in a separator), a byte of its lock file VOSK.LCK, which is made
// when missing, hidden, and never removed. It is apart from DOS sharing modes (readers are
// not kept out) and holds across deleting, re-creating and replacing the named file.
// Released by ReleaseLock or by the process's end, however it ends. A lock file that cannot
// be opened for writing (read-only, or no file) is access denied at once.
struct LockToken {
    int id = -1;
};
constexpr std::string_view LockFileName = "VOSK.LCK";
DosResult<LockToken> AcquireExclusiveLock(std::string_view dosName, uint16_t lock);
// The same, waiting at most `timeoutMs` for another holder; then LockViolation.
DosResult<LockToken> AcquireExclusiveLock(std::string_view dosName, uint16_t lock, uint32_t timeoutMs);
void ReleaseLock(LockToken token);

// Host path of a DOS name (for the layer's own helpers and tests); empty when the drive is invalid.
std::string HostPathOf(std::string_view dosName);
// DOS form (upper case) of a host path, e.g. "/doors/vosk/x.exe" -> "C:\DOORS\VOSK\X.EXE".
std::string DosPathOf(std::string_view hostPath);

}  // namespace platform
