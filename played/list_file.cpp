/*
 * Reads the whole list from the current DOS directory into memory, and words places and DOS errors
 * for the operator's messages. ReadList opens the list, has ReadAll collect its bytes block by
 * block, and closes the handle before it looks at either result. Failures travel back as values,
 * and DosErrorText turns them into text when a message is built.
 */
#include "played/list_file.h"

#include <array>

#include "common/played_list.h"
#include "platform/dos_files.h"

namespace played {
namespace {

constexpr uint16_t BlockSize = 61440;

// A short read is not the end of the list; only a read of zero bytes is. A list of 100000 bytes
// needs at least two reads with data, say 61440 and 38560, and then the empty one. After an error
// `bytes` may hold the part read so far.
platform::DosError ReadAll(platform::DosHandle list, std::string& bytes) {
    std::array<char, BlockSize> block;
    for (;;) {
        const auto got = platform::DosRead(list, block.data(), BlockSize);
        if (!got.ok()) return got.Error();
        if (got.Value() == 0) return platform::DosError::None;
        bytes.append(block.data(), got.Value());
    }
}

const char* DosErrorWords(platform::DosError error) {
    using platform::DosError;
    switch (error) {
        case DosError::FileNotFound: return "file not found";
        case DosError::PathNotFound: return "path not found";
        case DosError::TooManyOpenFiles: return "too many open files";
        case DosError::AccessDenied: return "access denied";
        case DosError::NotEnoughMemory: return "not enough memory";
        case DosError::InvalidDrive: return "invalid drive";
        case DosError::WriteProtect: return "write-protected";
        case DosError::NotReady: return "drive not ready";
        case DosError::WriteFault: return "write fault";
        case DosError::ReadFault: return "read fault";
        case DosError::GeneralFailure: return "general failure";
        case DosError::SharingViolation: return "sharing violation";
        case DosError::LockViolation: return "lock violation";
        case DosError::FileExists: return "file exists";
        // The number that DosErrorText adds still tells apart the codes that share this word.
        default: return "error";
    }
}

}  // namespace

platform::DosResult<std::string> ReadList() {
    const auto opened = platform::DosOpen(common::ListName, platform::openmode::Read);
    if (!opened.ok()) return opened.Failure();
    std::string bytes;
    const platform::DosError read = ReadAll(opened.Value(), bytes);
    // Closed before the read's result is judged, so that a failed read does not leave the handle
    // open. When both fail, the read's error is the one returned.
    const platform::DosError closed = platform::DosClose(opened.Value());
    if (read != platform::DosError::None) return {{}, read};
    if (closed != platform::DosError::None) return {{}, closed};
    return {std::move(bytes), platform::DosError::None};
}

std::string ListPlace() {
    const std::string host = platform::HostPathOf(platform::DosFullCurrentDir());
    return host.empty() ? platform::DosFullCurrentDir() : host;
}

std::string DosErrorText(platform::DosError error) {
    return std::string(DosErrorWords(error)) + " (DOS error " + std::to_string(platform::Code(error)) + ")";
}

}  // namespace played
