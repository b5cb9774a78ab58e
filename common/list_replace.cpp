#include "common/list_replace.h"

#include <algorithm>

#include "common/played_list.h"
#include "platform/file_rights.h"

namespace common {
namespace {

constexpr size_t MostBytesOfOneWrite = 0xFFFF;

ReplaceOutcome DropNewList(std::string_view name, platform::DosFailure failure) {
    (void)platform::DosDelete(name);  // clean-up: the failure being reported is `failure`
    return {true, failure};
}

}  // namespace

platform::DosError CheckListCanBeReplaced() {
    const auto found = platform::DosFindFirst(ListName, 0);
    if (!found.ok()) return found.Error();
    if (found.Value().attributes & platform::attr::ReadOnly) return platform::DosError::AccessDenied;
    return platform::DosError::None;
}

platform::DosResult<NewList> CreateNewList() {
    for (std::string_view name : NewListNames) {
        (void)platform::DosDelete(name);  // what this leaves is in the way, and the create says so
        const auto made = platform::DosCreateNew(name, 0);
        if (made.ok()) return {{name, made.Value()}, platform::DosError::None};
        if (made.Error() != platform::DosError::FileExists) return made.Failure();
    }
    return {{}, platform::DosError::AccessDenied};
}

ReplaceOutcome WriteNewList(const NewList& list, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const auto count = static_cast<uint16_t>(std::min(MostBytesOfOneWrite, bytes.size() - done));
        const auto wrote = platform::DosWrite(list.handle, bytes.data() + done, count);
        if (!wrote.ok() || wrote.Value() != count) {
            (void)platform::DosClose(list.handle);  // whatever it gives, the new list is deleted
            return DropNewList(list.name, wrote.ok() ? platform::DosFailure{} : wrote.Failure());
        }
        done += count;
    }
    return {};
}

ReplaceOutcome CloseNewList(const NewList& list) {
    const platform::DosError closed = platform::DosClose(list.handle);
    return closed == platform::DosError::None ? ReplaceOutcome{} : DropNewList(list.name, closed);
}

ReplaceOutcome GiveNewListRights(const NewList& list) {
    const platform::DosError copied = platform::CopyFileRights(ListName, list.name);
    return copied == platform::DosError::None ? ReplaceOutcome{} : DropNewList(list.name, copied);
}

ReplaceOutcome PutNewListInPlace(const NewList& list) {
    const platform::DosError replaced = platform::DosReplace(list.name, ListName);
    return replaced == platform::DosError::None ? ReplaceOutcome{} : DropNewList(list.name, replaced);
}

}  // namespace common
