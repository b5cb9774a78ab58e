/*
 * Answers questions about a file through DOS-style calls and hands back the error met instead of
 * reporting it. LookUp carries IsDirectory, and ReadPieces carries ReadWholeFile. A handle opened
 * here is closed in the same function and never reaches the caller.
 */
#include "support/file_probe.h"

#include <utility>

#include "platform/dos_files.h"

namespace support {

platform::DosResult<FoundFile> LookUp(std::string_view name, uint8_t attributeMask) {
    const platform::DosResult<platform::FindResult> found = platform::DosFindFirst(name, attributeMask);
    if (!found.ok()) return found.Failure();
    return {FoundFile{found.Value().attributes, found.Value().size}, platform::DosError::None};
}

bool NothingThere(platform::DosError error) {
    return error == platform::DosError::FileNotFound || error == platform::DosError::PathNotFound ||
           error == platform::DosError::NoMoreFiles;
}

bool IsDirectory(std::string_view name) {
    using namespace platform::attr;
    // The mask lets directories in but does not keep ordinary files out, so the attribute bit has
    // to be tested as well. A failed look gives false, just as a missing name does.
    const platform::DosResult<FoundFile> found = LookUp(name, Directory | Hidden | System);
    return found.ok() && (found.Value().attributes & Directory) != 0;
}

platform::DosError ReadOnlyRefusal(std::string_view name) {
    const platform::DosResult<uint8_t> attributes = platform::DosGetAttributes(name);
    // A failed query comes back as it is, so None means that the attributes were read and the
    // read-only bit was clear.
    if (!attributes.ok()) return attributes.Error();
    const bool readOnly = (attributes.Value() & platform::attr::ReadOnly) != 0;
    return readOnly ? platform::DosError::AccessDenied : platform::DosError::None;
}

platform::DosError TryOpenForWriting(std::string_view name) {
    const auto open = platform::DosOpen(name, platform::openmode::ReadWrite | platform::openmode::DenyNone);
    if (!open.ok()) return open.Error();
    (void)platform::DosClose(open.Value());  // opened only to test the access: nothing written
    return platform::DosError::None;
}

// Hands the file over in order, in pieces of at most 16384 bytes: 40000 bytes can come as 16384,
// 16384 and 7232. An empty file gives no call of `take` and no error.
platform::DosError ReadPieces(std::string_view name, const std::function<void(std::string_view)>& take) {
    const auto open = platform::DosOpen(name, platform::openmode::Read | platform::openmode::DenyNone);
    if (!open.ok()) return open.Error();
    char piece[16384];
    platform::DosError error = platform::DosError::None;
    for (;;) {
        const auto got = platform::DosRead(open.Value(), piece, sizeof piece);
        if (!got.ok()) error = got.Error();
        // A read of 0 bytes is the end of the file. After a failed read, `take` has already had
        // the pieces before it, so the caller must look at the error before relying on them.
        if (!got.ok() || got.Value() == 0) break;
        // The view points into the buffer that the next read overwrites, so `take` has to copy
        // what it wants to keep.
        take(std::string_view(piece, got.Value()));
    }
    (void)platform::DosClose(open.Value());  // read only: nothing to flush
    return error;
}

platform::DosResult<std::string> ReadWholeFile(std::string_view name) {
    std::string bytes;
    const platform::DosError error = ReadPieces(name, [&bytes](std::string_view piece) { bytes += piece; });
    // The bytes read before a failure go back together with the error; only None says that the
    // content is complete.
    return {std::move(bytes), error};
}

}  // namespace support
