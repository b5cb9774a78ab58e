/*
 * Starts HOLDFILE.EXE as a separate process and checks it from outside. The first test sees its
 * own open refused while the holder runs, then opens the same file once the holder has ended. The
 * second checks that a failed open comes back as the exit code.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"
#include "platform/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(HoldFileTest, HoldsTheFileWithItsSharingModeUntilItEnds) {
    const platform::testing::TempDir temp("holdfile_");
    const fs::path dir = temp.path();
    const fs::path file = dir / "ZENTARI.DAT";
    std::ofstream(file) << "roster";
    const std::string command = std::string(VOSK_STANDIN_DIR) + "/HOLDFILE.EXE " + file.string() + " 41 300";
    FILE* holder = popen(command.c_str(), "r");
    ASSERT_NE(holder, nullptr);
    char line[16] = {};
    // Blocks until the holder has printed its line, so the open below cannot run ahead of it.
    ASSERT_NE(fgets(line, sizeof line, holder), nullptr);
    EXPECT_STREQ(line, "held\n");
    const std::string name = platform::DosPathOf(file.string());
    platform::DosResult<platform::DosHandle> h =
        platform::DosOpen(name, platform::openmode::Read | platform::openmode::DenyWrite);
    EXPECT_EQ(h.Error(), platform::DosError::AccessDenied);
    EXPECT_EQ(platform::DosExtendedError(), platform::DosError::SharingViolation);
    // pclose waits for the holder to end, so the next open must come after it.
    EXPECT_EQ(WEXITSTATUS(pclose(holder)), 0);
    h = platform::DosOpen(name, platform::openmode::Read | platform::openmode::DenyWrite);
    EXPECT_TRUE(h.ok());
    EXPECT_EQ(platform::DosClose(h.Value()), platform::DosError::None);
}

TEST(HoldFileTest, ExitsWithTheDosErrorWhenTheOpenFails) {
    const std::string command = std::string(VOSK_STANDIN_DIR) + "/HOLDFILE.EXE /nonexistent/dir/X.DAT 0 0 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3);
}

}  // namespace
