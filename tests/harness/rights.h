#pragma once
// What only POSIX has, for the tests of a program that makes a file anew in place of the old
// one: the new file must keep the old one's permission bits and, when the program runs as
// root, its owner and group.
#include <filesystem>
#include <string>
#include <vector>

namespace harness {

// A few modes a board's files may have: open to all, to the group, to others but the group.
inline const std::vector<std::filesystem::perms> KeptModes = {std::filesystem::perms(0666),
                                                               std::filesystem::perms(0640),
                                                               std::filesystem::perms(0604)};
// Gives `path` the mode and, as root, an owner and group that are neither root's nor the test's.
void GiveRights(const std::string& path, std::filesystem::perms mode);
// Expects `path` itself (a link is not followed) to have the mode and, as root, the owner and
// group that GiveRights gives.
void ExpectRights(const std::string& path, std::filesystem::perms mode);

}  // namespace harness
