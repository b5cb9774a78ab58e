#include "support/file_utils.h"
#include "support/internal/io_pending.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "support/file_probe.h"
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

// Where an append starts, what stands around it: the byte before (none at the start), and the
// bytes from there to the end (an end-of-file mark and what follows it in the last block),
// which the line overwrites and a failed append puts back.
struct AppendStart {
    bool made = false;  // the append made the file: a failed one deletes it again
    uint32_t position = 0;
    std::optional<uint8_t> last;
    std::string overwritten;
};

platform::DosResult<AppendStart> LookAround(platform::DosHandle handle) {
    using Result = platform::DosResult<AppendStart>;
    const platform::DosResult<uint32_t> pos = HandleSeek(handle, 0, SeekFromCurrent);
    if (!pos.ok()) return pos.Failure();
    AppendStart start{LastAppendMadeFile(), pos.Value(), std::nullopt, {}};
    const uint32_t from = start.position == 0 ? 0 : start.position - 1;
    if (const auto back = HandleSeek(handle, static_cast<int32_t>(from), SeekFromStart); !back.ok())
        return back.Failure();
    std::array<uint8_t, TextBufferSize + 1> bytes{};
    const platform::DosResult<uint16_t> read = HandleRead(handle, bytes.data(), static_cast<uint16_t>(bytes.size()));
    if (!read.ok()) return read.Failure();
    const uint16_t before = start.position == 0 ? 0 : 1;
    if (read.Value() < before) return Result{{}, platform::DosError::ReadFault};
    if (before == 1) start.last = bytes[0];
    start.overwritten.assign(reinterpret_cast<const char*>(bytes.data()) + before, read.Value() - before);
    if (const auto again = HandleSeek(handle, static_cast<int32_t>(start.position), SeekFromStart); !again.ok())
        return again.Failure();
    return Result{std::move(start), platform::DosError::None};
}

// After a failed write or flush: the bytes the line overwrote go back and what it added is cut
// off, so the file holds its old lines and nothing else; a file the append made is deleted.
// The failure itself is already pending; one here changes nothing more.
void PutBack(std::string_view name, const AppendStart& start) {
    if (start.made) {
        (void)platform::DosDelete(name);
        return;
    }
    const platform::DosResult<platform::DosHandle> file = platform::DosOpen(name, platform::openmode::ReadWrite);
    if (!file.ok()) return;
    bool placed = platform::DosSeek(file.Value(), static_cast<int32_t>(start.position), platform::SeekOrigin::Start).ok();
    if (placed && !start.overwritten.empty()) {
        const auto count = static_cast<uint16_t>(start.overwritten.size());
        const platform::DosResult<uint16_t> wrote = platform::DosWrite(file.Value(), start.overwritten.data(), count);
        placed = wrote.ok() && wrote.Value() == count;
    }
    if (placed) (void)platform::DosWrite(file.Value(), nullptr, 0);  // cuts the file here
    (void)platform::DosClose(file.Value());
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
    if (NothingThere(static_cast<platform::DosError>(opened))) return false;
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
    const platform::DosResult<AppendStart> start = LookAround(file.handle);
    if (!start.ok()) {
        // Nothing was written, so there is nothing to flush: the handle only goes back.
        (void)platform::DosClose(file.handle);
        file.mode = TextMode::Closed;
        file.handle = -1;
        LeaveDosError(start.Error());
        return;
    }
    std::string text(MissingLineEnd(start.Value().last));
    text += line;
    WriteLine(file, text);
    CloseText(file);
    if (PeekIoStatus() == 0) return;
    // A write or the flush at the close failed: the line may be there in part or whole.
    if (file.mode == TextMode::Output) (void)platform::DosClose(file.handle);
    PutBack(name, start.Value());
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

std::optional<uint64_t> FileDigest(std::string_view name) {
    // FNV-1a over every byte: any change of content or length changes it.
    uint64_t digest = 14695981039346656037ull;
    const platform::DosError read = ReadPieces(name, [&digest](std::string_view piece) {
        for (const char c : piece) digest = (digest ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    });
    if (read != platform::DosError::None) return std::nullopt;
    return digest;
}

void ChangeDir(std::string_view dir) {
    if (NamesDrive(dir) && !SelectDrive(dir[0])) return;
    LeaveDosError(platform::DosChangeDir(dir));
}

}  // namespace support
