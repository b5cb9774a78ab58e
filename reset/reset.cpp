#include "reset/reset.h"

#include <array>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/out_of_memory.h"
#include "common/played_list.h"
#include "platform/dos_files.h"
#include "platform/file_rights.h"
#include "platform/text_screen.h"

namespace reset {
namespace {

// The reset's steps; each one's number is the position its failure line shows. They are
// the reset's own, apart from the gate's, though both show them through the same line.
enum class Step : uint16_t {
    Title = 2,
    Delete = 3,
    Create = 4,
    Credit = 5,
    EmptyLine = 6,
    Close = 7,
};
constexpr common::Position At(Step step) { return common::Position{static_cast<uint16_t>(step)}; }

void ShowLine(std::string_view text) {
    platform::screen::PutText(text);
    platform::screen::PutText("\r\n");
}

// The new list is written beside the old one and then renamed over it in one step, so a
// reset cut off at any point (a full disk, a kill) leaves the old list whole, never a list
// that is gone or cut short. It is made anew under the first of these names that is free
// or can be made free: what is there is the leftover of a reset that was cut off (no other
// reset runs while the lock is held), or a link, and is deleted, so leftovers never pile up
// and nothing is written through a link. A name taken by a directory, or by a file that is
// read-only, hidden or system, is left alone.
constexpr std::array<std::string_view, 4> NewListNames = {"VOSKGRDG.TMP", "VOSKGRDG.TM1", "VOSKGRDG.TM2",
                                                          "VOSKGRDG.TM3"};

// The number is taken before the clean-up, whose own calls would replace the extended error.
[[noreturn]] void FailKeepingOldList(std::string_view newList, uint16_t number, common::Position position) {
    (void)platform::DosDelete(newList);  // clean-up: the failure being reported is `number`
    common::Fail(number, position);
}

[[noreturn]] void FailKeepingOldList(std::string_view newList, platform::DosError code, common::Position position) {
    FailKeepingOldList(newList, common::ErrorNumberAfterFailure(code), position);
}

// Only an ordinary file counts: a hidden or system list is left alone. A read-only list
// stays as it is.
void CheckListCanBeReplaced() {
    const auto found = platform::DosFindFirst(common::ListName, 0);
    if (!found.ok()) common::FailDos(found.error, At(Step::Delete));
    if (found.Value().attributes & platform::attr::ReadOnly) common::FailDos(platform::DosError::AccessDenied, At(Step::Delete));
}

struct NewList {
    std::string_view name;
    platform::DosHandle handle = -1;
};

NewList CreateNewList() {
    for (std::string_view name : NewListNames) {
        (void)platform::DosDelete(name);  // what this leaves is in the way, and the create says so
        const auto made = platform::DosCreateNew(name, 0);
        if (made.ok()) return {name, made.Value()};
        if (made.error != platform::DosError::FileExists) common::FailDos(made.error, At(Step::Create));
    }
    common::FailDos(platform::DosError::AccessDenied, At(Step::Create));
}

void WriteOrFail(std::string_view newList, platform::DosHandle list, std::string_view bytes, common::Position position) {
    const auto wrote = platform::DosWrite(list, bytes.data(), static_cast<uint16_t>(bytes.size()));
    if (wrote.ok() && wrote.Value() == bytes.size()) return;
    const uint16_t number = wrote.ok() ? common::ErrorNumber(common::Situation::DiskFull)
                                       : common::ErrorNumberAfterFailure(wrote.error);
    (void)platform::DosClose(list);  // whatever it gives, the new list is deleted
    FailKeepingOldList(newList, number, position);
}

// A failed close may mean the bytes never reached the disk, so that list is not used. The
// new list takes the old one's permissions (and, for root, owner) before anyone can see it.
void WriteNewList(const NewList& list) {
    const std::string_view newList = list.name;
    common::EnterStep(At(Step::Credit));
    WriteOrFail(newList, list.handle, std::string(common::CreditText) + std::string(common::LineEnd), At(Step::Credit));
    WriteOrFail(newList, list.handle, common::LineEnd, At(Step::EmptyLine));
    const platform::DosError closed = platform::DosClose(list.handle);
    if (closed != platform::DosError::None) FailKeepingOldList(newList, closed, At(Step::Close));
    const platform::DosError copied = platform::CopyFileRights(common::ListName, newList);
    if (copied != platform::DosError::None) FailKeepingOldList(newList, copied, At(Step::Create));
}

// A list that is no ordinary file (a link, a FIFO, a device) is not replaced, as the gate
// does not write to one: both refuse it with the failure line, and it stays as it is.
void ReplaceList(std::string_view newList) {
    const platform::DosError replaced = platform::DosReplace(newList, common::ListName);
    if (replaced != platform::DosError::None) FailKeepingOldList(newList, replaced, At(Step::Delete));
}

// The gates' lock is held from the search to the replace, so no gate appends to the old
// list after the new one was written. A lock held too long by a stuck program ends the reset
// rather than keeping it waiting.
void RecreateList() {
    platform::screen::Clear();
    ShowLine("Vosk's Grudge Maintenace");
    common::EnterStep(At(Step::Delete));
    const auto lock = platform::AcquireExclusiveLock(common::ListName, common::ListLock, common::ListLockWaitMs);
    if (!lock.ok()) common::FailDos(lock.error, At(Step::Delete));
    CheckListCanBeReplaced();
    common::EnterStep(At(Step::Create));
    const NewList newList = CreateNewList();
    WriteNewList(newList);
    ReplaceList(newList.name);
    platform::ReleaseLock(lock.Value());
    ShowLine("Maintenance Complete.");
}

}  // namespace

void RunReset() { common::RunFailingOnNoMemory(RecreateList, At(Step::Title)); }

}  // namespace reset
