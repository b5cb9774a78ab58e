/*
 * Makes a new directory under /tmp with mkdtemp, which overwrites the six X's in place, and throws
 * on failure.
 */
#include "platform/testing/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>

namespace platform::testing {

std::string MakeTempDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace platform::testing
