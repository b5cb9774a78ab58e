// Permission bits and owners of the files a program makes anew (POSIX only).
#include "tests/harness/rights.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harness {
namespace {

constexpr uid_t OtherUser = 4321;
constexpr gid_t OtherGroup = 4322;

// Both functions below ask this, so an owner is expected only in a run that could set one.
bool Root() { return geteuid() == 0; }

}  // namespace

void GiveRights(const std::string& path, std::filesystem::perms mode) {
    std::filesystem::permissions(path, mode);
    if (Root()) {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(chown(path.c_str(), OtherUser, OtherGroup), 0) << path;
    }
}

void ExpectRights(const std::string& path, std::filesystem::perms mode) {
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    // The mask drops the file type: a regular file's 0100640 compares as 0640, while set-id and
    // sticky bits still count.
    EXPECT_EQ(st.st_mode & 07777, static_cast<unsigned>(mode)) << path;
    if (Root()) {
        EXPECT_EQ(st.st_uid, OtherUser) << path;
        EXPECT_EQ(st.st_gid, OtherGroup) << path;
    }
}

}  // namespace harness
