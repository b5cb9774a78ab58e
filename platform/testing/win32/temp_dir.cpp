#include "platform/testing/temp_dir.h"

#include <filesystem>
#include <stdexcept>

namespace platform::testing {

// Named by the test run (the id that the tests' shim gives every run of one test) and a
// count, so that a death test's child (a new run of the test from its start) finds the
// directories its parent made.
std::string MakeTempDir(const char* prefix) {
    static int made = 0;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      (prefix + std::to_string(getpid()) + "-" + std::to_string(made++));
    std::error_code e;
    std::filesystem::create_directories(dir, e);
    if (e) throw std::runtime_error("cannot make a temporary directory");
    return dir.string();
}

}  // namespace platform::testing
