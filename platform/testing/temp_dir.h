#pragma once
// The one temporary-directory helper of every test: a fresh directory in the system's
// temporary directory, removed with everything in it when the value goes away.
#include <string>

namespace platform::testing {

// A fresh directory named from `prefix`, kept until someone removes it.
std::string MakeTempDir(const char* prefix);
// Removes `path` and everything below it, read-only entries included (Windows removes no
// read-only file, and a directory without write permission keeps its entries on POSIX).
void RemoveTempDir(const std::string& path);

class TempDir {
public:
    explicit TempDir(const char* prefix = "vosk-") : directory(MakeTempDir(prefix)) {}
    ~TempDir() { RemoveTempDir(directory); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return directory; }
    // A name in the directory, joined with the system's separator.
    std::string operator/(const std::string& name) const;

private:
    std::string directory;
};

}  // namespace platform::testing
