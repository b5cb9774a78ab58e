/*
 * Keeps a host file's DOS attributes in two places: read-only comes from the mode bits, the others
 * from a hexadecimal text in an extended attribute. Reads go through StoredBits, which tells "none
 * stored" from "could not be read", and HostAttributes merges the result with the mode. Writes go
 * through WriteBits or its descriptor twin, and XattrResult turns their errno into a DOS error, so
 * no other system call may come in between.
 */
#include "platform/posix/dos_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/posix/dos_errno.h"
#include "platform/dos_file_bits.h"

namespace platform::posix {

namespace {

constexpr const char* XattrName = "user.DOSATTRIB";
constexpr uint8_t XattrBits = attr::Hidden | attr::System | attr::Archive;

bool NoXattrSupport(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

// The longest text, "0xff", takes five bytes with its terminator, so the buffer cannot cut it.
std::string FormatDosAttrib(uint8_t bits) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(bits));
    return text;
}

DosError XattrResult(int rc, uint8_t bits) {
    if (rc == 0) return DosError::None;
    // Removing an attribute that was not there already gives the wanted state, so it counts as
    // success.
    if (errno == ENODATA) return DosError::None;
    // Without extended attributes there is nowhere to keep hidden or system; the archive
    // bit alone is dropped, as nothing depends on it.
    if (NoXattrSupport(errno) && (bits & (attr::Hidden | attr::System)) == 0) return DosError::None;
    return NoXattrSupport(errno) ? DosError::AccessDenied : DosErrorFromErrno(errno);
}

DosError WriteBits(const std::string& hostPath, uint8_t bits) {
    if (bits == 0) return XattrResult(removexattr(hostPath.c_str(), XattrName), bits);
    const std::string text = FormatDosAttrib(bits);
    return XattrResult(setxattr(hostPath.c_str(), XattrName, text.data(), text.size(), 0), bits);
}

}  // namespace

uint8_t ParseDosAttrib(std::string_view value) {
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
    unsigned bits = 0;
    size_t i = 2;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        // The mask keeps a long digit string from overflowing; "0x22" goes 2, then 2 * 16 + 2 =
        // 34.
        bits = (bits * 16 + static_cast<unsigned>(digit)) & 0xFFFF;
    }
    // A prefix without a digit after it, as in "0xg", holds no value.
    if (i == 2) return 0;
    return static_cast<uint8_t>(bits & 0xFF);
}

namespace {

// The hidden, system and archive bits kept for the file; none when there is no attribute or
// no extended attributes at all, and nothing known when it cannot be read.
std::optional<uint8_t> StoredBits(const std::string& hostPath) {
    char value[64];
    const ssize_t n = getxattr(hostPath.c_str(), XattrName, value, sizeof value);
    // A value longer than the buffer fails with ERANGE and so counts as unknown, not as no bits.
    if (n < 0 && errno != ENODATA && !NoXattrSupport(errno)) return std::nullopt;
    if (n <= 0) return uint8_t{0};
    return static_cast<uint8_t>(ParseDosAttrib(std::string_view(value, static_cast<size_t>(n))) & XattrBits);
}

}  // namespace

uint8_t ExtendedAttributeBits(const std::string& hostPath) { return StoredBits(hostPath).value_or(0); }

DosResult<uint8_t> HostAttributes(const std::string& hostPath) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return {0, DosErrorFromErrno(errno)};
    uint8_t bits = ExtendedAttributeBits(hostPath);
    if ((st.st_mode & S_IWUSR) == 0) bits |= attr::ReadOnly;
    // A directory never reports archive, even when its stored value has it.
    if (S_ISDIR(st.st_mode)) bits = static_cast<uint8_t>((bits & ~attr::Archive) | attr::Directory);
    return {bits, DosError::None};
}

DosError SetExtendedAttributeBits(const std::string& hostPath, uint8_t attributes) {
    const uint8_t bits = attributes & XattrBits;
    const std::optional<uint8_t> stored = StoredBits(hostPath);
    // An unknown stored value never matches, so the write is still tried.
    if (stored && *stored == bits) return DosError::None;
    const DosError e = WriteBits(hostPath, bits);
    if (e != DosError::AccessDenied) return e;
    // Linux lets no one without write permission change a user attribute, not even the
    // file's owner: the owner's own read-only file is made writable for the change alone.
    struct stat st {};
    // Only the owner's file without owner write permission is worth a second try; otherwise the
    // first error stands.
    if (stat(hostPath.c_str(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & S_IWUSR) != 0) return e;
    const mode_t mode = st.st_mode & 07777;
    if (chmod(hostPath.c_str(), mode | S_IWUSR) != 0) return e;
    const DosError written = WriteBits(hostPath, bits);
    // The old mode is put back even when the write failed, and a failure to restore it outranks
    // the write's result.
    if (chmod(hostPath.c_str(), mode) != 0) return DosErrorFromErrno(errno);
    return written;
}

// Unlike the path form, this neither compares with the stored bits nor changes the mode.
// FinishCreate calls it before SetReadOnly.
DosError SetExtendedAttributeBits(int fd, uint8_t attributes) {
    const uint8_t bits = attributes & XattrBits;
    if (bits == 0) return XattrResult(fremovexattr(fd, XattrName), bits);
    const std::string text = FormatDosAttrib(bits);
    return XattrResult(fsetxattr(fd, XattrName, text.data(), text.size(), 0), bits);
}

DosError SetReadOnly(const std::string& hostPath, bool readOnly) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    mode_t mode = st.st_mode & 07777;
    // Setting takes write permission from everyone, clearing gives it back to the owner alone:
    // 0664 becomes 0444, then 0644.
    mode = readOnly ? (mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (mode | S_IWUSR);
    if (mode == (st.st_mode & 07777)) return DosError::None;
    return chmod(hostPath.c_str(), mode) == 0 ? DosError::None : DosErrorFromErrno(errno);
}

}  // namespace platform::posix
