#pragma once
// The pending I/O status of the installer, with one owner. A failing file or directory
// operation leaves its code; a successful one leaves the status alone; reading takes it
// and clears it. The automatic check stops the program on a pending code. Above support it
// is applied one way: by the file operations themselves while an IoCheck names the step,
// and by CheckStep for one step's outcome. Reading the status is support's own
// (support/internal/io_pending.h).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace support {

// The automatic I/O check over a sequence of text- and record-file operations: while an
// IoCheck lives, each of those operations applies the check itself as it ends, with the
// check's location, so that no step can go unchecked and none runs after a failure. With a
// file to remove, that file is deleted first, so that no half-written copy stays behind.
// The innermost live check applies.
class IoCheck {
public:
    explicit IoCheck(const char* location);
    IoCheck(std::string_view removeOnFailure, const char* location);
    ~IoCheck();
    IoCheck(const IoCheck&) = delete;
    IoCheck& operator=(const IoCheck&) = delete;

    // Names the steps that follow.
    void At(const char* stepLocation) { location = stepLocation; }
    // Leaves `code` pending and applies the check: for a step that is no file operation.
    void Leave(int32_t code) const;
    void Leave(platform::DosError error) const { Leave(static_cast<int32_t>(platform::Code(error))); }

private:
    friend void ApplyCheck(const IoCheck& check);
    const char* location;
    std::string removeOnFailure;
    IoCheck* outer;
};

// One step checked where it stands for `place`: the failure of `outcome` (a DOS service's
// error or result) is left pending and the check applied, as an IoCheck of that place
// applies it; without an outcome, what the support operations before it left pending. With
// `removeOnFailure`, that file is deleted before the program stops.
void CheckStep(const char* place);
void CheckStep(platform::DosError outcome, const char* place);
void CheckStep(platform::DosError outcome, std::string_view removeOnFailure, const char* place);
template <class T>
void CheckStep(const platform::DosResult<T>& outcome, const char* place) {
    CheckStep(outcome.Error(), place);
}
template <class T>
void CheckStep(const platform::DosResult<T>& outcome, std::string_view removeOnFailure, const char* place) {
    CheckStep(outcome.Error(), removeOnFailure, place);
}
void CheckStepRemoving(std::string_view removeOnFailure, const char* place);

// Runs `steps` in order, each only while those before it worked, and returns the status of
// the first that failed (0 when all worked), leaving nothing pending: for a caller that
// reports a failure in its own words rather than stopping. A status already pending counts
// as the first step's.
int32_t FirstIoFailureOf(std::initializer_list<std::function<void()>> steps);
template <class... Steps>
int32_t FirstIoFailure(Steps&&... steps) {
    return FirstIoFailureOf({std::function<void()>(std::forward<Steps>(steps))...});
}

// From now on a memory request that cannot be met ends the program the same way, with
// "Runtime error 203 at Heap." (heap overflow) and exit code 203, rather than an abort.
void StopOnOutOfMemory();

}  // namespace support
