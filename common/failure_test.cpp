#include "common/failure.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/list_replace.h"
#include "platform/dos_files.h"
#include "platform/testing/scratch_dir.h"

namespace common {
namespace {

struct DosCase {
    std::vector<uint16_t> codes;
    uint16_t shown;
};

// Every DOS error code from 0 to 36 (and a high one) with the number shown from DOS 3 on.
const std::vector<DosCase> ExtendedTable = {
    {{1, 5, 16, 34, 35, 36, 80}, 75},
    {{2, 18}, 53},
    {{3}, 76},
    {{4}, 67},
    {{8}, 7},
    {{0, 6, 11, 12, 13, 22, 24}, 51},
    {{7, 9, 10}, 241},
    {{14, 15, 20}, 68},
    {{17}, 74},
    {{19, 32, 33}, 70},
    {{21}, 71},
    {{23, 25, 26, 27, 29, 30}, 72},
    {{28}, 27},
    {{31}, 57},
};

TEST(DosErrorNumbers, FromDos3) {
    for (const DosCase& c : ExtendedTable) {
        for (uint16_t code : c.codes) {
            // Version 3 is the lowest that uses the table alone, so it guards the edge of the
            // version test.
            EXPECT_EQ(ErrorNumberForDos(static_cast<platform::DosError>(code), 3), c.shown) << "code " << code;
            EXPECT_EQ(ErrorNumberForDos(static_cast<platform::DosError>(code), 6), c.shown) << "code " << code;
        }
    }
}

TEST(DosErrorNumbers, BeforeDos3CodesFrom19Show70) {
    for (const DosCase& c : ExtendedTable) {
        for (uint16_t code : c.codes) {
            // Code 28 must change from 27 to 70 here, while 18 keeps its 53.
            const uint16_t expected = code >= 19 ? 70 : c.shown;
            EXPECT_EQ(ErrorNumberForDos(static_cast<platform::DosError>(code), 2), expected) << "code " << code;
        }
    }
}

using platform::DosError;
namespace openmode = platform::openmode;

class FailureAfterCleanUp : public platform::testing::ScratchDirTest {
protected:
    FailureAfterCleanUp() : ScratchDirTest("failure_cleanup_") {}
};

// The number shown is the one of the call that failed, carried in its result: clean-up calls
// made since, failing otherwise or working, do not change it. An open refused for sharing
// is access denied (75) with a sharing violation (70) as its extended error.
TEST_F(FailureAfterCleanUp, TheNumberIsTheFailedCallsNotACleanUpsAfterIt) {
    MakeFile("HELD.DAT");
    const auto held = platform::DosOpen("HELD.DAT", openmode::ReadWrite | openmode::DenyAll);
    ASSERT_TRUE(held.ok());
    const auto refused = platform::DosOpen("HELD.DAT", openmode::Read | openmode::DenyNone);
    ASSERT_EQ(refused.Error(), DosError::AccessDenied);
    EXPECT_EQ(ErrorNumberAfterFailure(refused.Failure()), 70);
    EXPECT_EQ(platform::DosClose(-1), DosError::InvalidHandle);  // a clean-up that fails otherwise (51)
    EXPECT_EQ(platform::DosDelete("GONE.TMP"), DosError::FileNotFound);  // (53)
    EXPECT_EQ(ErrorNumberAfterFailure(refused.Failure()), 70);
    EXPECT_EQ(platform::DosClose(held.Value()), DosError::None);
    EXPECT_EQ(ErrorNumberAfterFailure(refused.Failure()), 70);
}

// A failed write of the new list is cleaned up with a close and a delete: a delete that
// fails (the name is gone) leaves the number of the write.
TEST_F(FailureAfterCleanUp, AFailedStepOfTheReplaceShowsItsOwnNumber) {
    MakeFile("OLD.DAT", "old");
    const auto readOnly = platform::DosOpen("OLD.DAT", openmode::Read);
    ASSERT_TRUE(readOnly.ok());
    const ReplaceOutcome wrote = WriteNewList({"NOSUCH.TMP", readOnly.Value()}, "line\r\n");
    ASSERT_FALSE(wrote.ok());
    EXPECT_EQ(platform::DosExtendedError(), DosError::FileNotFound);  // the delete's
    EXPECT_EQ(wrote.failure.error, DosError::AccessDenied);
    EXPECT_EQ(ErrorNumberOf(wrote), 75);
    EXPECT_EQ(ReadHostFile("OLD.DAT"), "old");
}

}  // namespace
}  // namespace common
