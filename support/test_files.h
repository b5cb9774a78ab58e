#pragma once
// Helpers for the support tests: a fresh temporary directory, whole files (the fixture
// library's) and names for parameterised cases.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "platform/testing/files.h"
#include "support/internal/io_pending.h"
#include "tests/harness/harness.h"

namespace support::testing {

// The harness's fresh temporary directory, with the names the support tests use; each test
// starts with nothing pending.
class TempDir : public harness::TempDir {
public:
    TempDir() { TakeIoStatus(); }

    std::filesystem::path Host(const std::string& name) const { return std::filesystem::path(path()) / name; }
    // The DOS name of a file in this directory, e.g. "C:\TMP\VOSK-AB12CD\X.TXT".
    std::string Dos(const std::string& name = "") const {
        std::string dir = platform::DosPathOf(path());
        return name.empty() ? dir : dir + "\\" + name;
    }
};

// Names parameterised cases after their `label` field.
struct ByLabel {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.label;
    }
};

using platform::testing::ReadFile;
using platform::testing::WriteFile;

// The program's standard output, written to a file while `body` runs in a child that is
// expected to end with `exitCode`.
template <class Body>
std::string OutputOfChild(const TempDir& dir, int exitCode, Body body) {
    const std::string out = dir.Host("stdout.txt").string();
    EXPECT_EXIT(
        {
            std::freopen(out.c_str(), "w", stdout);
            body();
            std::exit(99);
        },
        ::testing::ExitedWithCode(exitCode), "");
    return ReadFile(out);
}

}  // namespace support::testing
