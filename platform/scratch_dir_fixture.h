#pragma once
// For the platform's tests: a fresh host directory that is also the DOS current directory,
// made before each test and removed after it (read-only entries included).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos_files.h"

namespace platform::testing {

class ScratchDirTest : public ::testing::Test {
protected:
    explicit ScratchDirTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        old = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        ResetDrives();
    }
    void TearDown() override {
        namespace fs = std::filesystem;
        fs::current_path(old);
        ResetDrives();
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& entry : fs::directory_iterator(dir, ec))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    void MakeFile(const std::string& name, const std::string& data = "data") const {
        std::ofstream(dir / name, std::ios::binary) << data;
    }
    // `name` below the directory, or an absolute path.
    std::string ReadHostFile(const std::filesystem::path& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path old, dir;

private:
    std::string prefix_;
};

}  // namespace platform::testing
