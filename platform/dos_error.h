#pragma once
// DOS error codes as the DOS services report them (function 59h extended errors).
#include <cstdint>
#include <cstdlib>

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

// A service result: the value is meaningful only when error is None. Value() reads it and,
// in debug and test builds, stops the program on a failed result: reading it is a
// programming error. Failure<U>() hands the failure on as another type's result.
template <class T>
struct [[nodiscard]] DosResult {
    T value{};
    DosError error = DosError::None;
    bool ok() const { return error == DosError::None; }
    const T& Value() const {
#ifdef VOSK_CHECKED_RESULTS
        if (!ok()) std::abort();
#endif
        return value;
    }
    template <class U>
    DosResult<U> Failure() const {
        return {U{}, error};
    }
};

}  // namespace platform
