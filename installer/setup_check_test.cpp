/*
 * Points COMSPEC at a directory, then at a file without execute permission, runs the whole setup
 * check each time and matches fragments of the one finding that concerns COMSPEC. The helper
 * changes the process environment and puts it back before returning.
 */
#include "installer/setup_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_files.h"
#include "platform/testing/temp_dir.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

// The check's finding about COMSPEC, when it names `interpreter`.
std::string ComspecFinding(const std::string& interpreter) {
    const std::string dos = platform::DosPathOf(interpreter);
    const char* before = std::getenv("COMSPEC");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = before != nullptr ? before : "";
    setenv("COMSPEC", dos.c_str(), 1);
    std::string finding;
    for (const CheckLine& line : CheckSetup())
        if (line.text.starts_with("COMSPEC")) finding = line.text;
    // A variable that was unset is removed again, since setting it to "" would leave it defined
    // but empty.
    if (before != nullptr)
        setenv("COMSPEC", saved.c_str(), 1);
    else
        unsetenv("COMSPEC");
    // Stays empty when no line starts with "COMSPEC", so the searches in the test then fail.
    return finding;
}

// An interpreter the check may not run says which of the two it is, and the rest of the
// finding stays.
TEST(SetupCheckComspec, ARefusedInterpreterSaysWhetherItIsADirectory) {
    const platform::testing::TempDir dir;
    fs::create_directory(dir / "SHELL");
    const std::string directory = ComspecFinding(dir / "SHELL");
    EXPECT_NE(directory.find(" cannot be run by this user (it is a directory) (looked for "), std::string::npos)
        << directory;
    EXPECT_NE(directory.find(", so every admitted player's visit fails after the gate recorded the player: "),
              std::string::npos)
        << directory;
#ifndef _WIN32
    std::ofstream(dir / "SHELL.EXE") << "#!/bin/sh\n";
    // Owner read and write only: the file exists and is readable, so just the execute bit is
    // lacking.
    fs::permissions(dir / "SHELL.EXE", fs::perms::owner_read | fs::perms::owner_write);
    const std::string file = ComspecFinding(dir / "SHELL.EXE");
    EXPECT_NE(file.find(" cannot be run by this user (no execute permission) (looked for "), std::string::npos) << file;
#endif
}

}  // namespace
}  // namespace installer
