#include "platform/win32/wide.h"

#include <gtest/gtest.h>

namespace platform::win32 {
namespace {

// Names and command lines keep their bytes through the system's UTF-16: ASCII and control
// codes as themselves, the upper half as CP437 glyphs, and back.
TEST(WideTest, ProgramBytesThroughTheSystemsText) {
    EXPECT_EQ(Wide("C:\\VOSK\\A.DAT\r"), L"C:\\VOSK\\A.DAT\r");
    EXPECT_EQ(Wide("\x82\xb0"), L"\u00e9\u2591");
    std::string every;
    for (int code = 1; code < 256; ++code) every += static_cast<char>(code);
    EXPECT_EQ(Narrow(Wide(every)), every);
    EXPECT_EQ(Narrow(L"\u20ac"), "?");  // no CP437 form
}

}  // namespace
}  // namespace platform::win32
