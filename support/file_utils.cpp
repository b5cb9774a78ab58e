#include "support/file_utils.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "support/io_status.h"
#include "support/shared_access.h"
#include "support/text_file.h"

namespace support {

namespace {

void LeaveDosError(platform::DosError e) { LeaveIoStatus(platform::Code(e)); }

bool NamesDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

// Selects the drive named by "X:"; leaves 15 and gives false when it does not become current.
bool SelectDrive(char letter) {
    char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    if (upper >= 'A' && upper <= 'Z') {
        uint8_t drive = static_cast<uint8_t>(upper - 'A');
        platform::DosSelectDrive(drive);
        if (platform::DosGetDrive() == drive) return true;
    }
    LeaveDosError(platform::DosError::InvalidDrive);
    return false;
}

// p as a full path ending in a backslash, as DOS resolves it: "/" is a separator like "\",
// a path from the root is on the current drive, and only a relative path is joined to the
// current directory (whose root text ends in a backslash already; the join does not double it).
std::string CompletePath(std::string p, const std::string& current) {
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.empty() || p.back() != '\\') p += '\\';
    if (NamesDrive(p)) {
        SelectDrive(p[0]);
        AutoCheckIo(("MakePath/" + p).c_str());
        return p;
    }
    if (p.front() == '\\') return current.substr(0, 2) + p;
    std::string base = current;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    return base + '\\' + p;
}

// The line end that the text before an append's position lacks: none after a line feed
// or at the start, a line feed after a lone carriage return, both after any other byte, so
// the appended line never runs on from the last line of the file.
std::string_view MissingLineEnd(const TextFile& file) {
    if (file.mode != TextMode::Output || file.handle == -1) return {};
    uint32_t pos = HandleSeek(file.handle, 0, SeekFromCurrent);
    if (pos == 0) return {};
    HandleSeek(file.handle, static_cast<int32_t>(pos - 1), SeekFromStart);
    uint8_t last = 0;
    uint16_t read = HandleRead(file.handle, &last, 1);
    HandleSeek(file.handle, static_cast<int32_t>(pos), SeekFromStart);
    if (read != 1 || last == '\n') return {};
    return last == '\r' ? "\n" : "\r\n";
}

}  // namespace

bool FileExists(std::string_view name) {
    const UncheckedIo tested;
    SetShareMode(ReadDenyNone);
    TextFile file;
    AssignText(file, name);
    OpenRead(file);
    if (TakeIoStatus() != 0) return false;
    CloseText(file);
    AutoCheckIo(("FileExists/" + std::string(name)).c_str());
    return true;
}

void AppendLine(std::string_view line, std::string_view name) {
    const UncheckedIo leftPending;
    TextFile file;
    AssignShared(file, name);
    std::string text;
    if (FileExists(name)) {
        OpenAppend(file);
        text = MissingLineEnd(file);
    } else {
        OpenWrite(file);
    }
    text += line;
    WriteLine(file, text);
    CloseText(file);
}

void DeleteFile(std::string_view name) {
    if (FileExists(name)) LeaveDosError(platform::DosDelete(name));
}

bool DirWritable(std::string_view dir) {
    const UncheckedIo tested;
    std::string probe = std::string(dir) + "\\TEST.TST";
    TextFile file;
    AssignShared(file, probe);
    OpenFresh(file);
    if (TakeIoStatus() != 0) return false;
    CloseText(file);
    AutoCheckIo(("DirWritable/" + probe).c_str());
    DeleteFile(probe);
    return true;
}

void MakePath(std::string_view path) {
    std::string saved = platform::DosFullCurrentDir();
    std::string p = CompletePath(std::string(path), saved);
    std::vector<std::size_t> backslashes;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '\\') backslashes.push_back(i);
    }
    for (std::size_t k = 1; k < backslashes.size(); ++k) {
        std::string level = p.substr(0, backslashes[k]);
        ChangeDir(level);
        if (TakeIoStatus() == 0) continue;
        LeaveDosError(platform::DosMakeDir(level));
        ChangeDir(level);
    }
    ChangeDir(saved);
}

PString ProgramDir(std::string_view name) {
    std::string full = platform::ProgramPath();
    full.resize(full.size() > name.size() ? full.size() - name.size() : 0);
    if (full.empty() || full.back() != '\\') full += '\\';
    return PString(full);
}

void AutoCheckIoRemoving(std::string_view name, const char* location) { IoCheck(name, location).Apply(); }

std::optional<uint64_t> FileDigest(std::string_view name) {
    platform::DosResult<platform::DosHandle> open =
        platform::DosOpen(name, platform::openmode::Read | platform::openmode::DenyNone);
    if (!open.ok()) return std::nullopt;
    // FNV-1a over every byte: any change of content or length changes it.
    uint64_t digest = 14695981039346656037ull;
    std::array<uint8_t, 4096> bytes{};
    bool failed = false;
    for (;;) {
        platform::DosResult<uint16_t> r = platform::DosRead(open.Value(), bytes.data(), bytes.size());
        if (!r.ok()) failed = true;
        if (!r.ok() || r.Value() == 0) break;
        for (uint16_t i = 0; i < r.Value(); ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
    }
    (void)platform::DosClose(open.Value());  // read only: nothing to flush
    if (failed) return std::nullopt;
    return digest;
}

void ChangeDir(std::string_view dir) {
    if (NamesDrive(dir) && !SelectDrive(dir[0])) return;
    LeaveDosError(platform::DosChangeDir(dir));
}

}  // namespace support
