// Nothing keeps the board waiting: a drop file or list that is no ordinary file is refused at
// once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gate_fixture.h"
#include "tests/harness/harness.h"

namespace gatetest {
namespace {

namespace fs = std::filesystem;

const std::string Gate = harness::Program("VOSKPREP.EXE");

struct OddFileCase {
    const char* name;
    const char* file;  // INFO.3 or VOSKGRDG.DAT
    void (*make)(const std::string& path);
    const char* failure;
};

// Opening a FIFO to read blocks until a writer opens it, and the test never provides one. A failed
// ASSERT_EQ leaves only this function, so the calling test goes on.
void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }
// Reading through the link never reaches an end of file, so a program reading to the end would
// never finish.
void MakeEndlessDevice(const std::string& path) { fs::create_symlink("/dev/zero", path); }
void MakeDirectory(const std::string& path) { fs::create_directory(path); }

TEST(GateStuck, DropFileOrListThatIsNoOrdinaryFileIsRefusedAtOnce) {
    const std::vector<OddFileCase> cases = {
        {"drop file is a FIFO", "INFO.3", MakeFifo, "Error 75 at pgm-ctr: 3"},
        {"drop file gives bytes without end", "INFO.3", MakeEndlessDevice, "Error 75 at pgm-ctr: 3"},
        {"drop file is a directory", "INFO.3", MakeDirectory, "Error 75 at pgm-ctr: 3"},
        {"list is a FIFO", "VOSKGRDG.DAT", MakeFifo, "Error 75 at pgm-ctr: 4"},
        {"list gives bytes without end", "VOSKGRDG.DAT", MakeEndlessDevice, "Error 75 at pgm-ctr: 4"},
    };
    for (const OddFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir dir;
        // The other file is written normally, so that only the odd one can cause the failure. The
        // odd one's name stays free, since mkfifo and create_symlink fail on a path that exists.
        if (std::string(c.file) != "INFO.3") harness::WriteFile(dir / "INFO.3", DropFile("Kira\r\n"));
        if (std::string(c.file) != "VOSKGRDG.DAT") harness::WriteFile(dir / "VOSKGRDG.DAT", ResetList);
        c.make(dir / c.file);
        harness::RunOptions run = GateRun(dir.path(), {"3"});
        run.timeoutMs = NoWaitMs;
        ExpectFailureLine(harness::Run(Gate, run), 2, c.failure);
        EXPECT_FALSE(harness::FileExists(dir / "VOSKRUN.LOG"));
        // A list that is an ordinary file must keep its bytes. An odd one is not read back, since
        // the test itself would hang on it.
        if (std::string(c.file) != "VOSKGRDG.DAT") {
            EXPECT_EQ(harness::ReadFile(dir / "VOSKGRDG.DAT"), ResetList);
        }
    }
}

}  // namespace
}  // namespace gatetest
