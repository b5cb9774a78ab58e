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

// Only an ordinary file counts: a hidden or system list is left alone.
void DeleteList() {
    const auto found = platform::DosFindFirst(gate::ListName, 0);
    if (!found.ok()) gate::FailDos(found.error, AtDelete);
    const platform::DosError deleted = platform::DosDelete(gate::ListName);
    if (deleted != platform::DosError::None) gate::FailDos(deleted, AtDelete);
}

void WriteOrFail(platform::DosHandle list, std::string_view bytes, uint16_t position) {
    const auto wrote = platform::DosWrite(list, bytes.data(), static_cast<uint16_t>(bytes.size()));
    if (!wrote.ok()) gate::FailDos(wrote.error, position);
    if (wrote.value < bytes.size()) gate::Fail(gate::Situation::DiskFull, position);
}

void WriteList() {
    const auto list = platform::DosCreate(gate::ListName, 0);
    if (!list.ok()) gate::FailDos(list.error, AtCreate);
    WriteOrFail(list.value, std::string(gate::CreditText) + std::string(gate::LineEnd), AtCredit);
    WriteOrFail(list.value, gate::LineEnd, AtEmptyLine);
    platform::DosClose(list.value);
}

}  // namespace

// The gates' lock is held while the list is gone or half written, so no gate sees it so.
void RunReset() {
    platform::screen::Clear();
    ShowLine("Vosk's Grudge Maintenace");
    const auto lock = platform::AcquireExclusiveLock(gate::ListName);
    if (!lock.ok()) gate::FailDos(lock.error, AtDelete);
    DeleteList();
    WriteList();
    platform::ReleaseLock(lock.value);
    ShowLine("Maintenance Complete.");
}

}  // namespace reset
