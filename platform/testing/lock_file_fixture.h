#pragma once
// For the lock's tests: a scratch directory and the name of its lock file on the host.
#include <filesystem>

#include "platform/testing/scratch_dir.h"

namespace platform::testing {

class LockFileTest : public ScratchDirTest {
protected:
    LockFileTest() : ScratchDirTest("exclusive_lock_") {}
    std::filesystem::path LockFile() const { return dir / "VOSK.LCK"; }
};

}  // namespace platform::testing
