// DOS file services at the edges the programs meet on a real board: names with blanks at
// the end, cutting a file with a write of nothing, files that are no ordinary files, and a
// lock that is held too long.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos_files.h"
#include "platform/drives.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DosFilesEdgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        dir = fs::temp_directory_path() / ("dosedge_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        ResetDrives();
    }
    void TearDown() override {
        fs::current_path(old);
        ResetDrives();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void MakeFile(const std::string& name, const std::string& data) {
        std::ofstream(dir / name, std::ios::binary) << data;
    }
    std::string ReadHostFile(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path old, dir;
};

TEST_F(DosFilesEdgeTest, BlanksAtTheEndOfANameAreNotPartOfIt) {
    MakeFile("INFO.3", "drop");
    DosResult<DosHandle> h = DosOpen("INFO.3 ", openmode::Read);
    ASSERT_TRUE(h.ok());
    char buffer[8] = {};
    EXPECT_EQ(DosRead(h.value, buffer, sizeof buffer).value, 4);
    EXPECT_EQ(DosClose(h.value), DosError::None);

    h = DosCreate("NEW.DAT  ", 0);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DosClose(h.value), DosError::None);
    EXPECT_TRUE(fs::exists(dir / "NEW.DAT"));
    EXPECT_FALSE(fs::exists(dir / "NEW.DAT  "));
}

// A write of nothing cuts the file where its position stands, as on DOS.
TEST_F(DosFilesEdgeTest, WriteOfNothingCutsTheFileAtItsPosition) {
    MakeFile("LIST.DAT", "keep|cut away");
    DosResult<DosHandle> h = DosOpen("LIST.DAT", openmode::ReadWrite);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DosSeek(h.value, 5, SeekOrigin::Start).value, 5u);
    const DosResult<uint16_t> cut = DosWrite(h.value, nullptr, 0);
    EXPECT_TRUE(cut.ok());
    EXPECT_EQ(cut.value, 0);
    EXPECT_EQ(DosClose(h.value), DosError::None);
    EXPECT_EQ(ReadHostFile("LIST.DAT"), "keep|");
}

}  // namespace
}  // namespace platform
