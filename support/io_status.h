#pragma once
// The pending I/O status of the installer, with one owner. A failing file or directory
// operation leaves its code; a successful one leaves the status alone; reading takes it
// and clears it. The automatic check stops the program on a pending code. Above support it
// is applied one way: by the file operations themselves while an IoCheck names the step,
// and by CheckStep for one step's outcome.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace support {

// Reads and clears the pending status.
int32_t TakeIoStatus();
// Looks without clearing (for tests and the check itself).
int32_t PeekIoStatus();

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
    // With a code pending: removes the file, if any, and stops as AutoCheckIo does.
    void Apply() const;

private:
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
template <class... Steps>
int32_t FirstIoFailure(Steps&&... steps);

// Where the code tests the pending status on purpose: while one lives, no IoCheck applies
// and failures stay pending, as outside any check.
class UncheckedIo {
public:
    UncheckedIo();
    ~UncheckedIo();
    UncheckedIo(const UncheckedIo&) = delete;
    UncheckedIo& operator=(const UncheckedIo&) = delete;

private:
    IoCheck* suspended;
};

template <class... Steps>
int32_t FirstIoFailure(Steps&&... steps) {
    const UncheckedIo tested;
    int32_t code = TakeIoStatus();
    ((code == 0 ? (steps(), code = TakeIoStatus()) : code), ...);
    return code;
}

// Applies the innermost live IoCheck, if any: what the file operations call as they end.
void ApplyIoCheck();
// Calls ApplyIoCheck as the scope it is made in ends, after the return value is made.
// The program's end may be a thrown exception where a harness runs this code in-process
// (the fuzz targets), so the check may throw from here; while such an end is already on its
// way out, the program is not ended a second time.
struct CheckOnReturn {
    CheckOnReturn() = default;
    CheckOnReturn(const CheckOnReturn&) = delete;
    CheckOnReturn& operator=(const CheckOnReturn&) = delete;
    ~CheckOnReturn() noexcept(false) {
        if (std::uncaught_exceptions() == 0) ApplyIoCheck();
    }
};

// From now on a memory request that cannot be met ends the program the same way, with
// "Runtime error 203 at Heap." (heap overflow) and exit code 203, rather than an abort.
void StopOnOutOfMemory();

}  // namespace support
