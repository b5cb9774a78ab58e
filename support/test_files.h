#pragma once
// Helpers for the support tests: a fresh temporary directory and whole-file reads and writes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "support/io_status.h"

namespace support::testing {

class TempDir {
public:
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("vosksup" + std::to_string(random()));
        std::filesystem::create_directories(path_);
        TakeIoStatus();  // each test starts with nothing pending
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path Host(const std::string& name) const { return path_ / name; }
    // The DOS name of a file in this directory, e.g. "C:\TMP\VOSKSUP1\X.TXT".
    std::string Dos(const std::string& name = "") const {
        std::string dir = platform::DosPathOf(path_.string());
        return name.empty() ? dir : dir + "\\" + name;
    }

private:
    std::filesystem::path path_;
};

// Names parameterised cases after their `label` field.
struct ByLabel {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.label;
    }
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace support::testing
