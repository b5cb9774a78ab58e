/*
 * Reads and writes files in binary mode, so no line endings are translated and tests see exact
 * bytes; a failed read gives an empty string, while failures to write or to list a directory
 * throw.
 */
#include "platform/testing/files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform::testing {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so sorting is what lets tests compare lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform::testing
