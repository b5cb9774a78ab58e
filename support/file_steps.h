#pragma once
// The installer's single file steps, each checked where it stands: `place` names the step,
// and a failure stops the program with the automatic check ("Runtime error NNN at place."),
// removing first the file of ours that the step names, so that no half-made copy stays.
// A look that fails is never taken for a file that is not there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/dos_files.h"
#include "support/file_probe.h"

namespace support {

// Is there a file of this name, and with which attributes and size (as LookUp lists it):
// none when nothing is there; a look that fails otherwise stops the program.
std::optional<FoundFile> FindFile(std::string_view name, uint8_t attributeMask, const char* place);
// The attributes of what holds `name`, a directory's too: none when nothing is there; a
// query that fails otherwise stops the program.
std::optional<uint8_t> FileAttributes(std::string_view name, const char* place);
// Opens the file for writing and closes it again, writing nothing: stops the program when
// the file could not be changed (read-only, or a link, directory or device).
void CheckWritable(std::string_view name, const char* place);
// Deletes the file.
void RemoveFile(std::string_view name, const char* place);
// Deletes a file of ours that is of no more use; when that fails it stays behind, unreported.
void DiscardFile(std::string_view name);
// Puts `source` in the place of `target` in one step; a failure deletes `source`.
void ReplaceFile(std::string_view source, std::string_view target, const char* place);
// Gives `to` the rights (and, for root, the owner) of `from`; a failure deletes `to`.
void CopyRights(std::string_view from, std::string_view to, const char* place);

// The check of a file made anew (OpenFresh) as step `place`. When the make was refused with
// access denied because something holds the name (a directory, or a read-only, hidden or
// system file), `sayInTheWay` runs first, with the failure held aside meanwhile so that
// what it writes is checked on its own.
void CheckFreshFile(std::string_view name, const char* place, const std::function<void()>& sayInTheWay);

// The exclusive lock `lock` of the directory `dir` (platform/dos_files.h), waited for at most
// `waitMs`; a lock not had in time stops the program (lock violation, 33).
platform::LockToken TakeLock(std::string_view dir, uint16_t lock, uint32_t waitMs, const char* place);
void ReleaseLock(platform::LockToken token);

}  // namespace support
