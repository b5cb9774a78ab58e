#pragma once
// Whole files for the tests: their bytes read and written at once, and a directory's names.
#include <filesystem>
#include <string>
#include <vector>

namespace platform::testing {

// The bytes of the file; empty when it is missing or cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Makes or replaces the file with `bytes`; throws when it cannot be written.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The names in `dir`, sorted, without . and ..
std::vector<std::string> FileNames(const std::filesystem::path& dir);

}  // namespace platform::testing
