#include "support/file_utils.h"

#include <algorithm>
#include <array>
#include <optional>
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

// The byte before the position of a file open for writing: none at the start.
platform::DosResult<std::optional<uint8_t>> ByteBefore(platform::DosHandle handle) {
    using Result = platform::DosResult<std::optional<uint8_t>>;
    const platform::DosResult<uint32_t> pos = HandleSeek(handle, 0, SeekFromCurrent);
    if (!pos.ok()) return pos.Failure<std::optional<uint8_t>>();
    if (pos.Value() == 0) return {};
    const auto back = HandleSeek(handle, static_cast<int32_t>(pos.Value() - 1), SeekFromStart);
    if (!back.ok()) return back.Failure<std::optional<uint8_t>>();
    uint8_t last = 0;
    const platform::DosResult<uint16_t> read = HandleRead(handle, &last, 1);
    if (!read.ok()) return read.Failure<std::optional<uint8_t>>();
    if (read.Value() != 1) return Result{{}, platform::DosError::ReadFault};
    const auto again = HandleSeek(handle, static_cast<int32_t>(pos.Value()), SeekFromStart);
    if (!again.ok()) return again.Failure<std::optional<uint8_t>>();
    return Result{last, platform::DosError::None};
}

// The line end that the text before an append's position lacks: none after a line feed
// or at the start, a line feed after a lone carriage return, both after any other byte, so
// the appended line never runs on from the last line of the file.
std::string_view MissingLineEnd(std::optional<uint8_t> last) {
    if (!last || *last == '\n') return {};
    return *last == '\r' ? "\n" : "\r\n";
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

bool FileFound(std::string_view name) {
    const UncheckedIo tested;
    SetShareMode(ReadDenyNone);
    TextFile file;
    AssignText(file, name);
    OpenRead(file);
    const int32_t opened = TakeIoStatus();
    if (opened == platform::Code(platform::DosError::FileNotFound) ||
        opened == platform::Code(platform::DosError::PathNotFound))
        return false;
    if (opened != 0) {
        LeaveIoStatus(opened);
        return false;
    }
    CloseText(file);
    return PeekIoStatus() == 0;
}

void AppendLine(std::string_view line, std::string_view name) {
    const UncheckedIo leftPending;
    TextFile file;
    AssignShared(file, name);
    // The append makes the file only when it is not there: a failed probe or open never
    // empties a file that holds other lines.
    OpenAppend(file);
    if (PeekIoStatus() != 0) return;
    const platform::DosResult<std::optional<uint8_t>> last = ByteBefore(file.handle);
    if (!last.ok()) {
        // Nothing was written, so there is nothing to flush: the handle only goes back.
        (void)platform::DosClose(file.handle);
        file.mode = TextMode::Closed;
        file.handle = -1;
        LeaveDosError(last.error);
        return;
    }
    std::string text(MissingLineEnd(last.Value()));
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
