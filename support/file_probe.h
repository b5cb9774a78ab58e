#pragma once
// Looks at files without changing them, for a caller that says in its own words what it
// finds (the setup check) and for the checked steps of support/file_steps.h. Each gives the
// DOS error it met and leaves nothing pending.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace support {

// What a listing shows of a file.
struct FoundFile {
    uint8_t attributes = 0;
    uint32_t size = 0;
};

// The first entry a listing finds under `name`; hidden, system and directory entries only
// when their bits are in `attributeMask`, as DOS lists them. When nothing is there, an error
// for which NothingThere holds; any other error is a look that failed.
platform::DosResult<FoundFile> LookUp(std::string_view name, uint8_t attributeMask);
// Whether `error`, of a look or an open, says that nothing is there (no such file, no such
// path, no more files), rather than that the look failed.
[[nodiscard]] bool NothingThere(platform::DosError error);
// Whether a directory is there under `name` (hidden and system ones too).
[[nodiscard]] bool IsDirectory(std::string_view name);
// What the attributes say against changing the file: access denied for a read-only one, the
// query's own failure (no such file among them), or None.
[[nodiscard]] platform::DosError ReadOnlyRefusal(std::string_view name);
// Opens the file for reading and writing, denying nobody, and closes it again, writing
// nothing: whether this user may change it. A directory, link or device is refused.
[[nodiscard]] platform::DosError TryOpenForWriting(std::string_view name);
// Reads the file from its start to its end, denying nobody, so that the host's nodes are not
// disturbed, and hands each piece read to `take`; gives the open's or a read's failure.
[[nodiscard]] platform::DosError ReadPieces(std::string_view name, const std::function<void(std::string_view)>& take);
// The whole file, read as ReadPieces reads it.
platform::DosResult<std::string> ReadWholeFile(std::string_view name);

}  // namespace support
