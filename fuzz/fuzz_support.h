#pragma once
// Helpers shared by the fuzz targets: a hard check, a scratch directory for file bytes, and
// running code that may end the program (see fuzz_wrap.cpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// A broken property: libFuzzer keeps the input and stops.
#define FUZZ_CHECK(condition, ...)                                                  \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                      \
            std::fputc('\n', stderr);                                               \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

// What the stand-in for platform::ExitProgram throws in place of ending the process.
struct ProgramEnded {
    int code = 0;
};

// Runs `body`; the exit code when it ended the program, nothing when it returned.
std::optional<int> RunUntilEnd(const std::function<void()>& body);

// A directory of this process's own for the files of one run, and its DOS name.
const std::string& ScratchHost();
const std::string& ScratchDos();
void WriteHostFile(const std::string& hostPath, std::string_view bytes);
// Closes every DOS handle a run left open when it ended the program half way.
void CloseLeftHandles();

// Takes bytes from the front of the input.
struct Input {
    const uint8_t* data;
    std::size_t size;
    uint8_t Byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    std::string_view Rest() const { return {reinterpret_cast<const char*>(data), size}; }
};

}  // namespace fuzz
