/*
 * Removes a test's directory tree, making its entries writable first, and joins names to the
 * directory's path. Host errors are ignored, since the removal runs from TempDir's destructor.
 */
#include "platform/testing/temp_dir.h"

#include <filesystem>

namespace platform::testing {

namespace fs = std::filesystem;

void RemoveTempDir(const std::string& path) {
    std::error_code ignored;
    // The root comes first: the walk below must be able to list it.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
}

std::string TempDir::operator/(const std::string& name) const { return (fs::path(directory) / name).string(); }

}  // namespace platform::testing
