#include "reset/reset.h"

#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/list_replace.h"
#include "common/out_of_memory.h"
#include "common/played_list.h"
#include "platform/dos_files.h"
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

// A step of the replace that failed ends the reset; the new list is gone by then and the old
// one is whole.
void Check(const common::ReplaceOutcome& outcome, Step step) {
    if (!outcome.ok()) common::Fail(common::ErrorNumberOf(outcome), At(step));
}

// The list is written beside the old one and renamed over it (common/list_replace.h), so a
// reset cut off at any point leaves the old list whole.
void ReplaceList() {
    if (const auto checked = common::CheckListCanBeReplaced(); checked != platform::DosError::None)
        common::FailDos(checked, At(Step::Delete));
    common::EnterStep(At(Step::Create));
    const auto made = common::CreateNewList();
    if (!made.ok()) common::FailDos(made.Failure(), At(Step::Create));
    const common::NewList& list = made.Value();
    common::EnterStep(At(Step::Credit));
    Check(common::WriteNewList(list, std::string(common::CreditText) + std::string(common::LineEnd)), Step::Credit);
    Check(common::WriteNewList(list, common::LineEnd), Step::EmptyLine);
    Check(common::CloseNewList(list), Step::Close);
    Check(common::GiveNewListRights(list), Step::Create);
    Check(common::PutNewListInPlace(list), Step::Delete);
}

// The gates' lock is held from the search to the replace, so no gate appends to the old
// list after the new one was written. A lock held too long by a stuck program ends the reset
// rather than keeping it waiting.
void RecreateList() {
    platform::screen::Clear();
    ShowLine("Vosk's Grudge Maintenace");
    common::EnterStep(At(Step::Delete));
    const auto lock = platform::AcquireExclusiveLock(common::ListName, common::ListLock, common::ListLockWaitMs);
    if (!lock.ok()) common::FailDos(lock.Failure(), At(Step::Delete));
    ReplaceList();
    platform::ReleaseLock(lock.Value());
    ShowLine("Maintenance Complete.");
}

}  // namespace

void RunReset() { common::RunFailingOnNoMemory(RecreateList, At(Step::Title)); }

}  // namespace reset
