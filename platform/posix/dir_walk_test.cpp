// The walk from opened directories: which links it follows (a link another user owns leads
// only to that user's own entries; root's links and real directories lead anywhere), and
// directories walked before that are removed, renamed or replaced meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t BoardUser = 2000;  // a user of the board's, not root

class DirWalkTest : public testing::ScratchDirTest {
protected:
    DirWalkTest() : ScratchDirTest("dirwalk_") {}

    void GiveTo(const fs::path& path, uid_t user) const {
        ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
    }
    bool Exists(const fs::path& path) const { return fs::exists(fs::symlink_status(path)); }
};

// What the walk does with each kind of link as root, on the way (a directory) and at the
// end (a file read through it). The board user's own directory USER holds its links; ROOTS
// and ROOTF are root's directory and file; UDIR and UFILE are the user's. TOROOTS is what
// the owner of a module directory's parent (or the host's MAIL) plants in its place.
TEST_F(DirWalkTest, LinksOfAnotherUserLeadOnlyToThatUsersOwnEntries) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give links and files to another user";
    fs::create_directories(dir / "ROOTS");
    MakeFile("ROOTF.DAT", "root's");
    fs::create_directories(dir / "USER" / "UDIR");
    MakeFile("USER/UFILE.DAT", "user's");
    GiveTo(dir / "USER", BoardUser);
    GiveTo(dir / "USER" / "UDIR", BoardUser);
    GiveTo(dir / "USER" / "UFILE.DAT", BoardUser);
    struct Case {
        const char* link;    // in USER unless it starts with "ROOT"
        fs::path target;     // the link's text
        uid_t owner;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"TOROOTS", dir / "ROOTS", BoardUser, false},
        {"UPROOTS", "../ROOTS", BoardUser, false},
        {"TOROOTF.DAT", dir / "ROOTF.DAT", BoardUser, false},
        {"TOUDIR", "UDIR", BoardUser, true},
        {"TOUFILE.DAT", dir / "USER" / "UFILE.DAT", BoardUser, true},
        {"CHAIN", "TOROOTS", BoardUser, false},          // the user's link to the user's refused link
        {"ROOTLINK", dir / "USER" / "UDIR", 0, true},     // root's link to the user's directory
        {"ROOTCHAIN", dir / "USER" / "TOROOTS", 0, false},  // root's link through the user's refused one
    };
    for (const Case& c : cases) {
        const std::string name = c.link;
        const fs::path at = name.starts_with("ROOT") ? dir / name : dir / "USER" / name;
        fs::create_symlink(c.target, at);
        GiveTo(at, c.owner);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string name = c.link;
        const std::string dos = name.starts_with("ROOT") ? name : "USER\\" + name;
        if (name.ends_with(".DAT")) {
            const DosResult<DosHandle> h = DosOpen(dos, openmode::Read);
            EXPECT_EQ(h.Error(), c.followed ? DosError::None : DosError::AccessDenied);
            if (h.ok()) {
                EXPECT_EQ(DosClose(h.Value()), DosError::None);
            }
            continue;
        }
        // A file made through the link: in the directory it leads to, or nowhere.
        const DosResult<DosHandle> made = DosCreateNew(dos + "\\NEW.DAT", 0);
        EXPECT_EQ(made.Error(), c.followed ? DosError::None : DosError::AccessDenied);
        if (made.ok()) {
            EXPECT_EQ(DosClose(made.Value()), DosError::None);
            EXPECT_TRUE(Exists(dir / "USER" / "UDIR" / "NEW.DAT"));
            EXPECT_EQ(DosDelete(dos + "\\NEW.DAT"), DosError::None);
        }
        EXPECT_EQ(DosChangeDir(dos), c.followed ? DosError::None : DosError::AccessDenied);
        ASSERT_EQ(DosChangeDir(DosPathOf(dir.string())), DosError::None);
    }
    EXPECT_TRUE(fs::is_empty(dir / "ROOTS"));
    EXPECT_EQ(ReadHostFile("ROOTF.DAT"), "root's");
}

// A directory walked once is not walked again, but what it reports stays what a fresh walk
// would: removed, its names are on a path not found; removed and made again, or renamed and
// another made under its name, the new one is used.
TEST_F(DirWalkTest, DirectoriesWalkedBeforeAndChangedSinceReportWhatIsThereNow) {
    const auto create = [](const std::string& name) {
        const DosResult<DosHandle> h = DosCreate(name, 0);
        if (h.ok()) {
            EXPECT_EQ(DosClose(h.Value()), DosError::None);
        }
        return h.Error();
    };
    fs::create_directories(dir / "SUB" / "DEEP");
    EXPECT_EQ(create("SUB\\DEEP\\A.DAT"), DosError::None);
    fs::remove_all(dir / "SUB");
    EXPECT_EQ(create("SUB\\DEEP\\A.DAT"), DosError::PathNotFound);
    fs::create_directories(dir / "SUB" / "DEEP");
    EXPECT_EQ(create("SUB\\DEEP\\B.DAT"), DosError::None);
    EXPECT_TRUE(Exists(dir / "SUB" / "DEEP" / "B.DAT"));
    fs::rename(dir / "SUB" / "DEEP", dir / "SUB" / "OLD");
    fs::create_directory(dir / "SUB" / "DEEP");
    EXPECT_EQ(create("SUB\\DEEP\\C.DAT"), DosError::None);
    EXPECT_TRUE(Exists(dir / "SUB" / "DEEP" / "C.DAT"));
    EXPECT_FALSE(Exists(dir / "SUB" / "OLD" / "C.DAT"));

    // The current directory, removed: its names are on a path not found, as from the root.
    ASSERT_EQ(DosChangeDir("SUB\\DEEP"), DosError::None);
    EXPECT_EQ(create("D.DAT"), DosError::None);
    fs::remove_all(dir / "SUB");
    EXPECT_EQ(create("E.DAT"), DosError::PathNotFound);
    EXPECT_EQ(DosOpen("D.DAT", openmode::Read).Error(), DosError::PathNotFound);
}

// Siblings spelled alike but for letter case are each found by their own spelling, however
// often and in whatever order they are walked to.
TEST_F(DirWalkTest, SiblingsSpelledAlikeKeepTheirOwnDirectories) {
    fs::create_directory(dir / "Sub");
    fs::create_directory(dir / "SUB");
    for (const char* name : {"SUB\\A.DAT", "Sub\\B.DAT", "SUB\\C.DAT", "Sub\\D.DAT"}) {
        const DosResult<DosHandle> h = DosCreateNew(name, 0);
        ASSERT_TRUE(h.ok()) << name;
        EXPECT_EQ(DosClose(h.Value()), DosError::None);
    }
    EXPECT_TRUE(Exists(dir / "SUB" / "A.DAT") && Exists(dir / "SUB" / "C.DAT"));
    EXPECT_TRUE(Exists(dir / "Sub" / "B.DAT") && Exists(dir / "Sub" / "D.DAT"));
}

}  // namespace
}  // namespace platform
