#include "platform/dos_error.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(DosResultTest, ValueOfASuccess) {
    const DosResult<int> r{42, DosError::None};
    EXPECT_EQ(r.Value(), 42);
}

// Reading the value of a failed result is a programming error, caught in test builds.
TEST(DosResultTest, ValueOfAFailureStops) {
    const DosResult<int> r{0, DosError::FileNotFound};
    EXPECT_DEATH((void)r.Value(), "");
}

TEST(DosResultTest, FailureHandsTheErrorOnAsAnotherType) {
    const DosResult<int> r{7, DosError::AccessDenied};
    const DosResult<std::string> passed = r.Failure<std::string>();
    EXPECT_EQ(passed.error, DosError::AccessDenied);
    EXPECT_FALSE(passed.ok());
    EXPECT_EQ(passed.value, "");
}

}  // namespace
}  // namespace platform
