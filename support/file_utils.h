#pragma once
// Small file and directory operations on DOS names. None raises an error of its own: each
// returns a result, leaves a failure pending, or applies the automatic I/O check, as noted.
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/pstring.h"

namespace support {

// True when the file opens for reading. Leaves OpenMode at the ReadDenyNone value. A failed
// close after the open falls to the automatic check.
[[nodiscard]] bool FileExists(std::string_view name);
// For a decision that must not take a failure for absence: true when the file opens for
// reading, false when it is not there (no such file or path); any other failure of the open
// or the close is left pending, for the caller's check, and gives false.
[[nodiscard]] bool FileFound(std::string_view name);
// Appends `line` and a line end through the shared-access driver, creating the file when it
// is not there; a file that is there but fails to open, position or read is left as it was,
// and one whose write or flush fails is put back as it was (or deleted, when the append made
// it). Failures are left pending. Leaves OpenMode at 2.
void AppendLine(std::string_view line, std::string_view name);
// Deletes the file when FileExists reports it; a failed delete is left pending.
void DeleteFile(std::string_view name);
// Creates and deletes `dir` + "\TEST.TST" (dir without a closing backslash). False when the
// create fails; a failed close falls to the automatic check, a failed delete is left pending.
[[nodiscard]] bool DirWritable(std::string_view dir);
// Creates `path` with its missing parents and restores the current drive and directory.
// An invalid drive falls to the automatic check (15); other failures are left pending.
void MakePath(std::string_view path);
// The running program's directory, ending in a backslash: its full path less as many
// characters as `name` has.
PString ProgramDir(std::string_view name);
// Makes `dir` the current directory, selecting its drive first when it names one.
// Failures are left pending.
void ChangeDir(std::string_view dir);


// A digest of the file's bytes (none when it cannot be read), to find out whether another
// program has changed the file between two readings. Takes no I/O status.
[[nodiscard]] std::optional<uint64_t> FileDigest(std::string_view name);

}  // namespace support
