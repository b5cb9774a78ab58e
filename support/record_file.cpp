/*
 * Reads fixed-size records through DOS handles and reports failures through the pending status
 * instead of return values. AssignRecords comes first, then OpenRecords; counting, seeking,
 * reading and closing pass through ReadyToUse, which needs an open handle and no earlier failure.
 * The two busy variants run the plain operations in WhileBusy, which suspends any live check so
 * that a refusal can be retried rather than stop the program.
 */
#include "support/record_file.h"
#include "support/internal/io_pending.h"

#include <functional>

#include "platform/clock.h"
#include "support/io_status.h"
#include "support/shared_access.h"
#include "support/text_file.h"

namespace support {

namespace {

// False, with the code left pending, unless the file is open and nothing is pending.
bool ReadyToUse(const RecordFile& file) {
    // Tested first, so that NotOpen does not replace an earlier failure.
    if (PeekIoStatus() != 0) return false;
    if (file.handle != -1) return true;
    LeaveIoStatus(iocode::NotOpen);
    return false;
}

// The current position and the size, in bytes; false after a failed seek.
bool PositionAndSize(const RecordFile& file, uint32_t& position, uint32_t& size) {
    auto here = platform::DosSeek(file.handle, 0, platform::SeekOrigin::Current);
    if (!here.ok()) {
        LeaveIoStatus(platform::Code(here.Error()));
        return false;
    }
    auto end = platform::DosSeek(file.handle, 0, platform::SeekOrigin::End);
    // The way back is tried even when the seek to the end failed, so the caller's position is
    // restored where possible; the end's error is then reported first.
    auto back = platform::DosSeek(file.handle, static_cast<int32_t>(here.Value()), platform::SeekOrigin::Start);
    for (platform::DosError e : {end.Error(), back.Error()}) {
        if (e != platform::DosError::None) {
            LeaveIoStatus(platform::Code(e));
            return false;
        }
    }
    position = here.Value();
    size = end.Value();
    return true;
}

// Repeats `attempt` while it fails with access denied, waiting between attempts, until the
// time limit; gives the last status.
int32_t WhileBusy(const std::function<void()>& attempt, uint32_t waitMs, int16_t limit) {
    const UncheckedIo tested;
    const double start = StartTimer();
    for (;;) {
        attempt();
        const int32_t code = TakeIoStatus();
        if (code != platform::Code(platform::DosError::AccessDenied)) return code;
        // The wait comes before the time test, so the last refusal is also followed by one. With
        // 500 ms and a limit of 10, instant refusals give 20 attempts.
        platform::Delay(waitMs);
        if (TimedOut(start, limit)) return code;
    }
}

}  // namespace

void AssignRecords(RecordFile& file, std::string_view name, uint16_t recordSize) {
    // The reset forgets an open handle without closing it, so close the file first.
    file = RecordFile{};
    file.assigned = true;
    file.recordSize = recordSize;
    file.name = name;
}

void OpenRecords(RecordFile& file) {
    const CheckOnReturn checked;
    if (PeekIoStatus() != 0) return;
    if (!file.assigned) {
        LeaveIoStatus(iocode::NotAssigned);
        return;
    }
    if (file.handle != -1) CloseRecords(file);
    auto r = platform::DosOpen(file.name.view(), OpenMode());
    file.handle = r.ok() ? r.Value() : -1;
    LeaveIoStatus(platform::Code(r.Error()));
}

int32_t RecordCount(RecordFile& file) {
    const CheckOnReturn checked;
    uint32_t position = 0, size = 0;
    if (!ReadyToUse(file) || !PositionAndSize(file, position, size)) return 0;
    // Division drops a partial record: 14 bytes in records of 4 count as 3. recordSize must not be
    // 0.
    return static_cast<int32_t>(size / file.recordSize);
}

void SeekRecord(RecordFile& file, int32_t n) {
    const CheckOnReturn checked;
    if (!ReadyToUse(file)) return;
    int64_t offset = int64_t{n} * file.recordSize;
    auto r = platform::DosSeek(file.handle, static_cast<int32_t>(offset), platform::SeekOrigin::Start);
    LeaveIoStatus(platform::Code(r.Error()));
}

void ReadRecord(RecordFile& file, void* buffer) {
    const CheckOnReturn checked;
    if (!ReadyToUse(file)) return;
    auto r = platform::DosRead(file.handle, buffer, file.recordSize);
    // At the end of the file fewer bytes arrive, perhaps none: the fourth read of 14 bytes in
    // records of 4 gets 2 and leaves 100.
    if (!r.ok()) LeaveIoStatus(platform::Code(r.Error()));
    else if (r.Value() != file.recordSize) LeaveIoStatus(iocode::ReadError);
}

bool AtEndOfRecords(RecordFile& file) {
    const CheckOnReturn checked;
    uint32_t position = 0, size = 0;
    // A failure counts as the end, so a loop that reads until the end stops.
    if (!ReadyToUse(file) || !PositionAndSize(file, position, size)) return true;
    return position >= size;
}

void CloseRecords(RecordFile& file) {
    const CheckOnReturn checked;
    if (!ReadyToUse(file)) return;
    platform::DosError e = platform::DosClose(file.handle);
    // Cleared even when the close failed, so the same handle is not closed twice.
    file.handle = -1;
    LeaveIoStatus(platform::Code(e));
}

int32_t OpenRecordsWhileBusy(RecordFile& file, uint32_t waitMs, int16_t limit) {
    return WhileBusy([&file] { OpenRecords(file); }, waitMs, limit);
}

int32_t ReadRecordWhileBusy(RecordFile& file, void* buffer, uint32_t waitMs, int16_t limit) {
    return WhileBusy([&file, buffer] { ReadRecord(file, buffer); }, waitMs, limit);
}

// CloseRecords does nothing while a code is pending, so the caller must take the earlier failure
// first for the handle to be closed.
void CloseRecordsBeforeReport(RecordFile& file) {
    const UncheckedIo closedAnyway;
    CloseRecords(file);
    TakeIoStatus();
}

}  // namespace support
