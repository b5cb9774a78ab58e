#pragma once
// Files of fixed-length records, opened with the process-wide OpenMode
// (support/shared_access.h). Failures are left in the pending I/O status: DOS codes,
// 100 for a record that cannot be read in full, 102 not assigned, 103 not open. While a
// status is pending, the operations do nothing and return empty results. While an IoCheck
// lives, each operation applies it as it ends.
#include <cstdint>
#include <string_view>

#include "platform/dos_files.h"
#include "support/pstring.h"

namespace support {

struct RecordFile {
    platform::DosHandle handle = -1;
    bool assigned = false;
    uint16_t recordSize = 0;
    PString name;
};

void AssignRecords(RecordFile& file, std::string_view name, uint16_t recordSize);
// Opens an existing file with OpenMode as access and sharing code.
void OpenRecords(RecordFile& file);
// The size in whole records.
int32_t RecordCount(RecordFile& file);
// Moves to record `n`, counted from 0.
void SeekRecord(RecordFile& file, int32_t n);
// Reads one record into `buffer` (recordSize bytes).
void ReadRecord(RecordFile& file, void* buffer);
// True when the position has reached the end of the file. A partial record at the end is
// still to come, so its read fails (100) rather than the bytes being passed over unseen.
bool AtEndOfRecords(RecordFile& file);
void CloseRecords(RecordFile& file);

// While another program holds a file (DOS refuses it with access denied, 5), each attempt
// below is made again after a wait of `waitMs`, until it gives another status or `limit`
// seconds have passed. Each gives the last attempt's status (0 when it worked) and leaves
// nothing pending, applying no check: the caller says what a file that stays busy, or is
// not there, means.
[[nodiscard]] int32_t OpenRecordsWhileBusy(RecordFile& file, uint32_t waitMs, int16_t limit);
[[nodiscard]] int32_t ReadRecordWhileBusy(RecordFile& file, void* buffer, uint32_t waitMs, int16_t limit);
// Closes the file on the way to a report of what went wrong before: the close's own
// failure is not looked at, and nothing is left pending.
void CloseRecordsBeforeReport(RecordFile& file);

}  // namespace support
