#pragma once
// DOS error codes as the DOS services report them (function 59h extended errors).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

// Nodiscard: a function that returns a DosError says with it whether it worked.
enum class [[nodiscard]] DosError : uint16_t {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    ArenaTrashed = 7,
    NotEnoughMemory = 8,
    InvalidBlock = 9,
    BadEnvironment = 10,
    BadFormat = 11,
    InvalidAccess = 12,
    InvalidData = 13,
    Reserved14 = 14,
    InvalidDrive = 15,
    CurrentDirectory = 16,
    NotSameDevice = 17,
    NoMoreFiles = 18,
    WriteProtect = 19,
    BadUnit = 20,
    NotReady = 21,
    BadCommand = 22,
    CrcError = 23,
    BadLength = 24,
    SeekError = 25,
    NotDosDisk = 26,
    SectorNotFound = 27,
    OutOfPaper = 28,
    WriteFault = 29,
    ReadFault = 30,
    GeneralFailure = 31,
    SharingViolation = 32,
    LockViolation = 33,
    WrongDisk = 34,
    FileExists = 80,
};

constexpr uint16_t Code(DosError e) { return static_cast<uint16_t>(e); }

// A failed service: the code it returned and the reason DOS keeps for it as the extended
// error (59h). They differ for an open refused for sharing: access denied, kept as a sharing
// or lock violation. The failure travels with the result to the line that shows it, so a
// clean-up call in between cannot change the number shown.
struct DosFailure {
    DosError error = DosError::None;
    DosError extended = DosError::None;
    constexpr DosFailure() = default;
    constexpr DosFailure(DosError code) : error(code), extended(code) {}  // NOLINT: a plain code is a failure
    constexpr DosFailure(DosError code, DosError reason) : error(code), extended(reason) {}
};

namespace detail {
// Reading the value of a failed result, or the failure of a good one, is a programming
// error: it stops the program, in every build, with the error it met.
[[noreturn]] inline void StopOnUncheckedRead(const char* what, DosError error) {
    std::fprintf(stderr, "DosResult: %s (DOS error %u)\n", what, static_cast<unsigned>(error));
    std::fflush(stderr);
    std::abort();
}
}  // namespace detail

// A service result: its value or its failure. Value() and Failure() check which it holds.
template <class T>
class [[nodiscard]] DosResult {
public:
    DosResult(T good) : value(std::move(good)) {}      // NOLINT: a value is a success
    DosResult(DosFailure failed) : failure(failed) {}  // NOLINT: a failure converts to any result
    // A code of None is a success with `good`; any other is that code's failure.
    DosResult(T good, DosError error) : value(std::move(good)), failure(error) {}

    bool ok() const { return failure.error == DosError::None; }
    // The code the service returned: None for a success.
    DosError Error() const { return failure.error; }

    const T& Value() const& {
        if (!ok()) detail::StopOnUncheckedRead("value of a failed result read", failure.error);
        return value;
    }
    T& Value() & {
        if (!ok()) detail::StopOnUncheckedRead("value of a failed result read", failure.error);
        return value;
    }
    T&& Value() && {
        if (!ok()) detail::StopOnUncheckedRead("value of a failed result read", failure.error);
        return std::move(value);
    }
    // The failure with its extended error, to hand on as a result of any type.
    DosFailure Failure() const {
        if (ok()) detail::StopOnUncheckedRead("failure of a good result read", DosError::None);
        return failure;
    }

private:
    T value{};
    DosFailure failure;
};

// Declares `decl` from the value of `expr`, a DosResult, or returns its failure from the
// function (which returns a DosResult of any type):
//     VOSK_TRY(const DosHandle h, DosOpen(name, mode));
#define VOSK_TRY(decl, expr) VOSK_TRY_WITH(VOSK_TRY_JOIN(vosk_try_, __LINE__), decl, expr)
#define VOSK_TRY_JOIN(a, b) VOSK_TRY_JOIN2(a, b)
#define VOSK_TRY_JOIN2(a, b) a##b
#define VOSK_TRY_WITH(tmp, decl, expr)          \
    auto tmp = (expr);                          \
    if (!tmp.ok()) return tmp.Failure();        \
    decl = std::move(tmp).Value()

}  // namespace platform
