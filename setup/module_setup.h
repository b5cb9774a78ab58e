#pragma once
// vosk-setup's work: puts the three programs, from the directory vosk-setup lies in, into a
// board's module directory (made when missing), or refreshes them there after an upgrade.
#include <string_view>

namespace setup {

// Exit codes: done, refused or failed.
inline constexpr int SetUp = 0;
inline constexpr int Refused = 1;

// `directory` is taken byte for byte, as the command line gave it.
int SetUpModuleDirectory(std::string_view directory);

}  // namespace setup
