#pragma once
// For tests: another program's open of a file and its byte-range locks, taken with the
// system's own calls as any tool that follows the lock file's format would take them.
#include <cstdint>
#include <string>

namespace platform::testing {

class ForeignLock {
public:
    // Opens the file at host path `path` for reading and writing, sharing it every way.
    explicit ForeignLock(const std::string& path);
    ~ForeignLock() { Close(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    bool opened() const { return handle != -1; }
    // Takes an exclusive lock on byte `offset` without waiting; false when another holds it.
    bool Lock(uint32_t offset);
    void Unlock(uint32_t offset);
    // Gives up the file and with it every lock taken through it.
    void Close();

private:
    intptr_t handle = -1;
};

}  // namespace platform::testing
