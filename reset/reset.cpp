#include "reset/reset.h"

#include <string>
#include <string_view>

#include "gate/gate_error.h"
#include "gate/played_list.h"
#include "platform/dos_files.h"
#include "platform/text_screen.h"

namespace reset {
namespace {

// Position numbers shown in the failure line: the number of the step that failed.
constexpr uint16_t AtDelete = 3;
constexpr uint16_t AtCreate = 4;
constexpr uint16_t AtCredit = 5;
constexpr uint16_t AtEmptyLine = 6;

void ShowLine(std::string_view text) {
    platform::screen::PutText(text);
    platform::screen::PutText("\r\n");
}

// The new list is written beside the old one and then renamed over it in one step, so a
// reset cut off at any point (a full disk, a kill) leaves the old list whole, never a list
// that is gone or cut short.
constexpr std::string_view NewListName = "VOSKGRDG.TMP";

// The number is taken before the clean-up, whose own calls would replace the extended error.
[[noreturn]] void FailKeepingOldList(uint16_t number, uint16_t position) {
    platform::DosDelete(NewListName);
    gate::Fail(number, position);
}

[[noreturn]] void FailKeepingOldList(platform::DosError code, uint16_t position) {
    FailKeepingOldList(gate::ErrorNumberAfterFailure(code), position);
}

// Only an ordinary file counts: a hidden or system list is left alone. A read-only list
// stays as it is.
void CheckListCanBeReplaced() {
    const auto found = platform::DosFindFirst(gate::ListName, 0);
    if (!found.ok()) gate::FailDos(found.error, AtDelete);
    if (found.value.attributes & platform::attr::ReadOnly) gate::FailDos(platform::DosError::AccessDenied, AtDelete);
}

void WriteOrFail(platform::DosHandle list, std::string_view bytes, uint16_t position) {
    const auto wrote = platform::DosWrite(list, bytes.data(), static_cast<uint16_t>(bytes.size()));
    if (wrote.ok() && wrote.value == bytes.size()) return;
    const uint16_t number = wrote.ok() ? gate::ErrorNumber(gate::Situation::DiskFull)
                                       : gate::ErrorNumberAfterFailure(wrote.error);
    platform::DosClose(list);
    FailKeepingOldList(number, position);
}

void WriteNewList() {
    const auto list = platform::DosCreate(NewListName, 0);
    if (!list.ok()) FailKeepingOldList(list.error, AtCreate);
    WriteOrFail(list.value, std::string(gate::CreditText) + std::string(gate::LineEnd), AtCredit);
    WriteOrFail(list.value, gate::LineEnd, AtEmptyLine);
    platform::DosClose(list.value);
}

void ReplaceList() {
    const platform::DosError replaced = platform::DosReplace(NewListName, gate::ListName);
    if (replaced != platform::DosError::None) FailKeepingOldList(replaced, AtDelete);
}

}  // namespace

// The gates' lock is held from the search to the replace, so no gate appends to the old
// list after the new one was written. A lock held too long by a stuck program ends the reset
// rather than keeping it waiting.
void RunReset() {
    platform::screen::Clear();
    ShowLine("Vosk's Grudge Maintenace");
    const auto lock = platform::AcquireExclusiveLock(gate::ListName, gate::ListLockWaitMs);
    if (!lock.ok()) gate::FailDos(lock.error, AtDelete);
    CheckListCanBeReplaced();
    WriteNewList();
    ReplaceList();
    platform::ReleaseLock(lock.value);
    ShowLine("Maintenance Complete.");
}

}  // namespace reset
