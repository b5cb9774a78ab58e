/*
 * Lets a target run code that may end the program many times in one process: an ending arrives as
 * a thrown ProgramEnded and becomes an exit code. The scratch directory is made on first use, and
 * its path, in host and DOS form, then stays the same for every later run.
 */
#include "fuzz/fuzz_support.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/dos_files.h"

namespace fuzz {

std::optional<int> RunUntilEnd(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    return std::nullopt;
}

const std::string& ScratchHost() {
    // Never destroyed, so the clean-up at exit can still read it.
    static const std::string* path = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::filesystem::path dir = base / ("voskfuzz" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchHost(), ignored);
        });
        return new std::string(dir.string());
    }();
    return *path;
}

const std::string& ScratchDos() {
    static const std::string dos = platform::DosPathOf(ScratchHost());
    return dos;
}

void WriteHostFile(const std::string& hostPath, std::string_view bytes) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CloseLeftHandles() {
    // Starts at 5 because DOS keeps handles 0 to 4 for the standard devices, which must stay open
    // between runs.
    for (int h = 5; h < 5 + 255; ++h) (void)platform::DosClose(static_cast<platform::DosHandle>(h));  // most are not open
}

}  // namespace fuzz
