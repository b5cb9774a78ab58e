#pragma once
// For the platform's tests: a fresh temporary directory (the one helper, temp_dir.h) that is
// also the DOS current directory, made before each test and removed after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/testing/files.h"
#include "platform/testing/hooks.h"
#include "platform/testing/temp_dir.h"

namespace platform::testing {

class ScratchDirTest : public ::testing::Test {
protected:
    explicit ScratchDirTest(std::string namePrefix) : prefix(std::move(namePrefix)) {}

    void SetUp() override {
        old = std::filesystem::current_path();
        temp = std::make_unique<TempDir>(prefix.c_str());
        dir = temp->path();
        std::filesystem::current_path(dir);
        ResetDrives();
    }
    void TearDown() override {
        std::filesystem::current_path(old);
        ResetDrives();
        temp.reset();
    }

    void MakeFile(const std::string& name, const std::string& data = "data") const {
        std::ofstream(dir / name, std::ios::binary) << data;
    }
    // `name` below the directory, or an absolute path.
    std::string ReadHostFile(const std::filesystem::path& name) const { return ReadFile(dir / name); }

    std::filesystem::path old, dir;

private:
    std::string prefix;
    std::unique_ptr<TempDir> temp;
};

}  // namespace platform::testing
