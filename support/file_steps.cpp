/*
 * Each function makes one platform file call and passes its result to CheckStep with the caller's
 * step name. The two queries sort errors first: what NothingThere accepts becomes an empty
 * optional, and the rest goes to the check. DiscardFile and ReleaseLock check nothing, and
 * CheckFreshFile judges the status an earlier open left pending.
 */
#include "support/file_steps.h"
#include "support/internal/io_pending.h"

#include "platform/file_rights.h"
#include "support/io_status.h"
#include "support/text_file.h"

namespace support {

std::optional<FoundFile> FindFile(std::string_view name, uint8_t attributeMask, const char* place) {
    const platform::DosResult<FoundFile> found = LookUp(name, attributeMask);
    if (found.ok()) return found.Value();
    // A failed check does not return, so the nullopt below can only mean absence: error 15 stops
    // here.
    if (!NothingThere(found.Error())) CheckStep(found, place);
    return std::nullopt;
}

std::optional<uint8_t> FileAttributes(std::string_view name, const char* place) {
    const platform::DosResult<uint8_t> attributes = platform::DosGetAttributes(name);
    if (attributes.ok()) return attributes.Value();
    if (!NothingThere(attributes.Error())) CheckStep(attributes, place);
    return std::nullopt;
}

void CheckWritable(std::string_view name, const char* place) { CheckStep(TryOpenForWriting(name), place); }

void RemoveFile(std::string_view name, const char* place) { CheckStep(platform::DosDelete(name), place); }

void DiscardFile(std::string_view name) { (void)platform::DosDelete(name); }

void ReplaceFile(std::string_view source, std::string_view target, const char* place) {
    CheckStep(platform::DosReplace(source, target), source, place);
}

void CopyRights(std::string_view from, std::string_view to, const char* place) {
    // The file given up is `to`, the new copy; `from` stays.
    CheckStep(platform::CopyFileRights(from, to), to, place);
}

void CheckFreshFile(std::string_view name, const char* place, const std::function<void()>& sayInTheWay) {
    const int32_t code = TakeIoStatus();
    // Access denied alone does not prove the name is taken; readable attributes do.
    if (code == iocode::AccessDenied && platform::DosGetAttributes(name).ok()) sayInTheWay();
    IoCheck(place).Leave(code);
}

platform::LockToken TakeLock(std::string_view dir, uint16_t lock, uint32_t waitMs, const char* place) {
    const platform::DosResult<platform::LockToken> token = platform::AcquireExclusiveLock(dir, lock, waitMs);
    CheckStep(token, place);
    // Value is read only once the check has passed.
    return token.Value();
}

void ReleaseLock(platform::LockToken token) { platform::ReleaseLock(token); }

}  // namespace support
