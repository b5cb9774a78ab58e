/*
 * Checks that a DosResult gives its value on success, carries both codes of a failure through
 * conversion and VOSK_TRY, and aborts when the wrong side is read.
 */
#include "platform/dos_error.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(DosResultTest, ValueOfASuccess) {
    const DosResult<int> r{42};
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.Error(), DosError::None);
    EXPECT_EQ(r.Value(), 42);
}

// Reading the value of a failed result, or the failure of a good one, is a programming
// error: it stops the program in every build, naming what was read.
TEST(DosResultDeathTest, AnUncheckedReadStops) {
    const DosResult<int> failed{DosFailure{DosError::FileNotFound}};
    // The pattern is a regular expression matched against stderr, hence the escaped parentheses.
    EXPECT_DEATH((void)failed.Value(), "value of a failed result read \\(DOS error 2\\)");
    // A temporary selects the && overload of Value(), which makes its own check.
    EXPECT_DEATH((void)DosResult<std::string>(DosFailure{DosError::AccessDenied}).Value(), "DOS error 5");
    const DosResult<int> good{7};
    EXPECT_DEATH((void)good.Failure(), "failure of a good result read");
}

TEST(DosResultTest, FailureHandsTheErrorOnAsAnotherType) {
    const DosResult<int> r{DosFailure{DosError::AccessDenied, DosError::SharingViolation}};
    // Failure() carries no value type, so the codes of an int result can start a string result.
    const DosResult<std::string> passed = r.Failure();
    EXPECT_EQ(passed.Error(), DosError::AccessDenied);
    EXPECT_FALSE(passed.ok());
    EXPECT_EQ(passed.Failure().extended, DosError::SharingViolation);
    EXPECT_DEATH((void)passed.Value(), "value of a failed result read");
}

DosResult<std::string> Doubled(DosResult<int> r) {
    // On failure the macro returns before n is declared, so the doubling never sees a default
    // value.
    VOSK_TRY(const int n, r);
    return std::to_string(2 * n);
}

TEST(DosResultTest, TryHandsTheFailureUpAndTheValueOn) {
    EXPECT_EQ(Doubled(DosResult<int>{21}).Value(), "42");
    // The bare DosFailure converts implicitly to the int parameter.
    const DosResult<std::string> failed = Doubled(DosFailure{DosError::AccessDenied, DosError::LockViolation});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.Error(), DosError::AccessDenied);
    EXPECT_EQ(failed.Failure().extended, DosError::LockViolation);
}

}  // namespace
}  // namespace platform
