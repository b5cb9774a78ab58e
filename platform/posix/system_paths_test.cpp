/*
 * Checks IsSystemPath against two tables of literal path strings, one it must accept and one it
 * must reject; a failed check prints its path and the loop goes on.
 */
#include "platform/posix/system_paths.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemPaths, TheHierarchysDirectoriesTheirParentsAndTheSystemsTrees) {
    // "/usr/anything" is no standard name: it passes only because everything directly in /usr
    // counts, whatever it is called.
    for (const char* path : {"/", "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib64", "/media", "/mnt", "/opt",
                             "/proc", "/root", "/run", "/sbin", "/srv", "/sys", "/tmp", "/usr", "/var", "/usr/local",
                             "/usr/lib", "/usr/share", "/usr/bin", "/usr/games", "/usr/anything", "/var/lib",
                             "/var/games", "/var/www", "/usr/local/bin", "/usr/local/games", "/usr/local/share",
                             "/usr/lib/x86_64-linux-gnu", "/usr/share/doc/vosk", "/etc/vosk", "/lib64/x", "/boot/grub",
                             "/dev/shm", "/proc/1", "/sys/fs"})
        EXPECT_TRUE(platform::posix::IsSystemPath(path)) << path;
}

TEST(SystemPaths, BoardsBelowThemAreNot) {
    // "/library/VOSK", "/binaries" and "/usrx" begin with the letters of /lib, /bin and /usr, so a
    // plain prefix comparison would fail here; names must match up to a slash or the end.
    for (const char* path : {"/srv/bbs", "/srv/bbs/DOORS/VOSK", "/home/bbs/DOORS/VOSK", "/opt/bbs", "/var/lib/bbs",
                             "/var/games/bbs/VOSK", "/usr/local/bbs", "/usr/local/games/bbs", "/tmp/board",
                             "/mnt/share/VOSK", "/root/bbs", "/library/VOSK", "/binaries", "/usrx", "/run/bbs"})
        EXPECT_FALSE(platform::posix::IsSystemPath(path)) << path;
}

}  // namespace
