#include "platform/dos_sharing.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The DOS sharing table between two opens of one file: rows the open already made, columns
// the open asked for, both in the order compatibility, deny all, deny write, deny read, deny
// none, each for read, write, read/write.
const char* const SharingTable[15] = {
    "YYY NNN NNN NNN NNN",  // compat R
    "YYY NNN NNN NNN NNN",  // compat W
    "YYY NNN NNN NNN NNN",  // compat RW
    "NNN NNN NNN NNN NNN",  // deny all R
    "NNN NNN NNN NNN NNN",  // deny all W
    "NNN NNN NNN NNN NNN",  // deny all RW
    "NNN NNN YNN NNN YNN",  // deny write R
    "NNN NNN NNN YNN YNN",  // deny write W
    "NNN NNN NNN NNN YNN",  // deny write RW
    "NNN NNN NYN NNN NYN",  // deny read R
    "NNN NNN NNN NYN NYN",  // deny read W
    "NNN NNN NNN NNN NYN",  // deny read RW
    "NNN NNN YYY NNN YYY",  // deny none R
    "NNN NNN NNN YYY YYY",  // deny none W
    "NNN NNN NNN NNN YYY",  // deny none RW
};

ShareOpen OpenOfIndex(int i) { return {static_cast<ShareAccess>(i % 3), static_cast<ShareDeny>(i / 3)}; }
uint8_t ModeOfIndex(int i) { return static_cast<uint8_t>((i / 3) << 4 | (i % 3)); }
bool TableAllows(int held, int wanted) { return SharingTable[held][wanted + wanted / 3] == 'Y'; }

TEST(DosSharingTest, FollowsTheDosSharingTable) {
    for (int held = 0; held < 15; ++held)
        for (int wanted = 0; wanted < 15; ++wanted)
            EXPECT_EQ(SharingAllows(OpenOfIndex(held), OpenOfIndex(wanted)), TableAllows(held, wanted))
                << "held " << held << " wanted " << wanted;
}

TEST(DosSharingTest, CompatibilityReadOfReadOnlyFileCountsAsDenyWrite) {
    const ShareOpen compatRead = ShareOpenOf(ShareAccess::Read, ShareDeny::Compat, true);
    EXPECT_TRUE(SharingAllows(compatRead, {ShareAccess::Read, ShareDeny::Write}));
    EXPECT_TRUE(SharingAllows({ShareAccess::Read, ShareDeny::None}, compatRead));
    EXPECT_TRUE(SharingAllows(compatRead, compatRead));
    EXPECT_FALSE(SharingAllows(ShareOpenOf(ShareAccess::Read, ShareDeny::Compat, false),
                               {ShareAccess::Read, ShareDeny::Write}));
}

// Another process holds the file open with one mode while this one asks for another.
class SharingAcrossProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sharing_" + std::to_string(getpid()));
        fs::create_directories(dir);
        file = (dir / "shared.dat").string();
        std::ofstream(file) << "data";
    }
    void TearDown() override {
        if (child > 0) Release();
        fs::remove_all(dir);
    }
    // Starts a holder; true when its open succeeded.
    bool Hold(uint8_t mode) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return false;
        child = fork();
        if (child == 0) {
            close(ready[0]);
            close(release[1]);
            DosResult<DosHandle> h = DosOpen(DosPathOf(file), mode);
            const char result = h.ok() ? 'y' : 'n';
            if (write(ready[1], &result, 1) != 1) _exit(2);
            char c;
            if (read(release[0], &c, 1) < 0) _exit(2);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd = release[1];
        char result = 'n';
        if (read(ready[0], &result, 1) != 1) result = 'n';
        close(ready[0]);
        return result == 'y';
    }
    void Release() {
        close(releaseFd);
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
    }
    fs::path dir;
    std::string file;
    pid_t child = -1;
    int releaseFd = -1;
};

TEST_F(SharingAcrossProcessesTest, RefusesWhatTheOtherProcessDenies) {
    struct Case {
        int held, wanted;
    };
    // deny none RW vs read deny write, deny write R vs deny none R / W, compat vs deny none,
    // compat vs compat, deny read W vs deny read W.
    const std::vector<Case> cases = {{14, 6}, {6, 12}, {6, 13}, {2, 12}, {0, 2}, {10, 10}, {7, 9}, {3, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Hold(ModeOfIndex(c.held))) << c.held;
        DosResult<DosHandle> h = DosOpen(DosPathOf(file), ModeOfIndex(c.wanted));
        const bool allowed = TableAllows(c.held, c.wanted);
        EXPECT_EQ(h.ok(), allowed) << "held " << c.held << " wanted " << c.wanted;
        if (h.ok()) {
            DosClose(h.value);
        } else {
            EXPECT_EQ(h.error, DosError::AccessDenied);
            EXPECT_EQ(DosExtendedError(), DosError::SharingViolation);
        }
        Release();
    }
}

TEST_F(SharingAcrossProcessesTest, HolderLeavingFreesTheFileAndCreateRespectsDenyModes) {
    ASSERT_TRUE(Hold(openmode::Read | openmode::DenyWrite));
    EXPECT_EQ(DosCreate(DosPathOf(file), 0).error, DosError::AccessDenied);
    EXPECT_EQ(fs::file_size(file), 4u);  // a refused create leaves the data alone
    Release();
    DosResult<DosHandle> h = DosOpen(DosPathOf(file), openmode::ReadWrite | openmode::DenyNone);
    ASSERT_TRUE(h.ok());
    DosClose(h.value);
}

}  // namespace
}  // namespace platform
