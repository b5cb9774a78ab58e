// DOS file services over the Windows file system. DOS names are the system's names: the
// system finds them regardless of case, enforces the sharing modes (between processes and
// across a network share) and keeps the attributes.
#include "platform/dos_files.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/dos_sharing.h"
#include "platform/win32/drives.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform {

using win32::LastDosError;
using win32::Wide;

namespace {

constexpr int FirstFileHandle = 5;  // 0-4 are the standard handles
constexpr int HandleCount = 255;
constexpr uint16_t RealVersion = 0x1606;  // 6.22
constexpr DWORD AttributeBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;

struct OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ShareAccess access = ShareAccess::Read;
    bool standard = false;  // one of the process's standard handles: not ours to close
};

struct FilesState {
    std::array<OpenFile, FirstFileHandle + HandleCount> handles;
    DosError lastError = DosError::None;
    uint16_t version = 0;
    uint32_t writes = 0;
    FilesState() {
        const DWORD standard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int h = 0; h < 3; ++h)
            handles[h] = {GetStdHandle(standard[h]), h == 0 ? ShareAccess::Read : ShareAccess::Write, true};
    }
};

FilesState& Files() {
    static FilesState state;
    return state;
}

DosError Fail(DosError e) {
    Files().lastError = e;
    return e;
}

DosError FailLast() { return Fail(LastDosError()); }

template <class T>
DosResult<T> FailWith(DosError e) {
    return {T{}, Fail(e)};
}

// A DOS name resolved to the system's name.
struct Resolved {
    DosError error = DosError::None;
    char drive = 0;
    std::vector<std::string> parts;  // from the drive's root, '.' and '..' applied
    std::string path;                // the system's name
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    bool exists() const { return attributes != INVALID_FILE_ATTRIBUTES; }
    bool directory() const { return exists() && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool readOnly() const { return exists() && (attributes & FILE_ATTRIBUTE_READONLY) != 0; }
    // A symbolic link, junction or other reparse point: read through, never written through.
    bool reparsePoint() const { return exists() && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// The components as the file system spells them, as far as they exist; the rest as given
// (a name about to be created keeps the program's spelling).
void TakeSystemSpelling(char drive, std::vector<std::string>& parts) {
    std::string path{drive, ':', '\\'};
    for (std::string& part : parts) {
        if (part == "." || part == ".." || HasWildcards(part)) return;
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW(Wide(path + part).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return;
        FindClose(find);
        part = win32::Narrow(data.cFileName);
        path += part + "\\";
    }
}

// A missing directory on the way is PathNotFound; a missing last component is not an error
// here (the name may be about to be created).
Resolved Resolve(std::string_view dosName) {
    Resolved r;
    const DosPath path = ParseDosPath(dosName);
    r.drive = path.drive != 0 ? path.drive : win32::CurrentDrive();
    if (path.badDrive || !win32::DriveExists(r.drive)) {
        r.error = DosError::InvalidDrive;
        return r;
    }
    r.parts = ApplyDosPath(win32::DriveDirectory(r.drive), path);
    TakeSystemSpelling(r.drive, r.parts);
    r.path = win32::SystemPath(r.drive, r.parts);
    if (r.parts.empty()) {
        r.attributes = FILE_ATTRIBUTE_DIRECTORY;
        return r;
    }
    // A wildcard names no file; only the directory it is looked for in must exist.
    if (HasWildcards(r.parts.back())) {
        const std::vector<std::string> dirParts(r.parts.begin(), r.parts.end() - 1);
        const DWORD dir = dirParts.empty() ? FILE_ATTRIBUTE_DIRECTORY
                                           : GetFileAttributesW(Wide(win32::SystemPath(r.drive, dirParts)).c_str());
        if (dir == INVALID_FILE_ATTRIBUTES || (dir & FILE_ATTRIBUTE_DIRECTORY) == 0) r.error = DosError::PathNotFound;
        return r;
    }
    r.attributes = GetFileAttributesW(Wide(r.path).c_str());
    if (!r.exists()) {
        const DWORD e = GetLastError();
        if (e == ERROR_PATH_NOT_FOUND || e == ERROR_DIRECTORY || e == ERROR_INVALID_NAME) r.error = DosError::PathNotFound;
    }
    return r;
}

bool NamesNothing(const Resolved& r) { return r.parts.empty() || HasWildcards(r.parts.back()); }

OpenFile* HandleEntry(DosHandle h) {
    if (h < 0 || h >= static_cast<int>(Files().handles.size())) return nullptr;
    OpenFile& f = Files().handles[static_cast<size_t>(h)];
    return f.handle == INVALID_HANDLE_VALUE ? nullptr : &f;
}

DosResult<DosHandle> AddHandle(HANDLE handle, ShareAccess access) {
    auto& handles = Files().handles;
    for (size_t h = FirstFileHandle; h < handles.size(); ++h) {
        if (handles[h].handle == INVALID_HANDLE_VALUE) {
            handles[h] = {handle, access, false};
            return {static_cast<DosHandle>(h), DosError::None};
        }
    }
    CloseHandle(handle);
    return FailWith<DosHandle>(DosError::TooManyOpenFiles);
}

DWORD DesiredAccess(ShareAccess access) {
    switch (access) {
        case ShareAccess::Read: return GENERIC_READ;
        case ShareAccess::Write: return GENERIC_WRITE;
        case ShareAccess::ReadWrite: break;
    }
    return GENERIC_READ | GENERIC_WRITE;
}

// The system has no compatibility mode: it stands beside every open that shares both ways,
// the nearest the system has. Deleting and renaming over the file stay allowed, so that a
// file can be replaced while a reader holds it, as elsewhere.
DWORD ShareModeOf(ShareDeny deny) {
    switch (deny) {
        case ShareDeny::All: return FILE_SHARE_DELETE;
        case ShareDeny::Write: return FILE_SHARE_READ | FILE_SHARE_DELETE;
        case ShareDeny::Read: return FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        case ShareDeny::Compat:
        case ShareDeny::None: break;
    }
    return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

// An open refused for sharing is "access denied", with the sharing violation kept as the
// extended error, as DOS reports it. Only files on a disk are opened: a device or a pipe
// could hold the open or never end a read.
DosResult<HANDLE> OpenShared(const std::string& path, ShareOpen share, DWORD disposition) {
    HANDLE h = CreateFileW(Wide(path).c_str(), DesiredAccess(share.access), ShareModeOf(share.deny), nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DosError e = LastDosError();
        if (e == DosError::SharingViolation || e == DosError::LockViolation) {
            // The extended error says why; the open itself reports access denied, as DOS does.
            (void)Fail(e);
            return {INVALID_HANDLE_VALUE, DosError::AccessDenied};
        }
        return FailWith<HANDLE>(e);
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return FailWith<HANDLE>(DosError::AccessDenied);
    }
    return {h, DosError::None};
}

}  // namespace

bool CompatibilityModeKept() { return false; }

namespace {

uint8_t DosAttributesOf(DWORD attributes) { return static_cast<uint8_t>(attributes & AttributeBits); }

}  // namespace

DosResult<DosHandle> DosOpen(std::string_view name, uint8_t mode) {
    const uint8_t access = mode & 0x07;
    const uint8_t sharing = (mode >> 4) & 0x07;
    if (access > 2 || sharing > 4) return FailWith<DosHandle>(DosError::InvalidAccess);
    const Resolved r = Resolve(name);
    if (r.error != DosError::None) return FailWith<DosHandle>(r.error);
    if (r.parts.empty()) return FailWith<DosHandle>(DosError::AccessDenied);
    if (HasWildcards(r.parts.back()) || !r.exists()) return FailWith<DosHandle>(DosError::FileNotFound);
    if (r.directory()) return FailWith<DosHandle>(DosError::AccessDenied);
    const auto shareAccess = static_cast<ShareAccess>(access);
    // Read-only is refused here too: a process with backup rights would be let through.
    if (shareAccess != ShareAccess::Read && (r.readOnly() || r.reparsePoint()))
        return FailWith<DosHandle>(DosError::AccessDenied);
    const ShareOpen share = ShareOpenOf(shareAccess, static_cast<ShareDeny>(sharing), r.readOnly());
    const DosResult<HANDLE> h = OpenShared(r.path, share, OPEN_EXISTING);
    if (!h.ok()) return {-1, h.error};
    return AddHandle(h.value, shareAccess);
}

namespace {

// The name of a file about to be created: the drive and directories exist, the last
// component is a plain name.
DosError CheckNameToCreate(const Resolved& r) {
    if (r.error != DosError::None) return r.error;
    if (r.parts.empty()) return DosError::AccessDenied;
    if (HasWildcards(r.parts.back())) return DosError::PathNotFound;
    return DosError::None;
}

// The DOS attributes of a file just made.
DosResult<DosHandle> FinishCreate(HANDLE h, const Resolved& r, uint8_t attributes) {
    const DWORD wanted = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_ARCHIVE);
    if (!SetFileAttributesW(Wide(r.path).c_str(), wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL)) {
        const DosError e = LastDosError();
        CloseHandle(h);
        return FailWith<DosHandle>(e);
    }
    return AddHandle(h, ShareAccess::ReadWrite);
}

}  // namespace

// Never through a link: a reparse point at the name is refused.
DosResult<DosHandle> DosCreate(std::string_view name, uint8_t attributes) {
    const Resolved r = Resolve(name);
    if (const DosError e = CheckNameToCreate(r); e != DosError::None) return FailWith<DosHandle>(e);
    if (r.directory() || r.readOnly() || r.reparsePoint()) return FailWith<DosHandle>(DosError::AccessDenied);
    // The file is emptied only once the sharing check has let the open through.
    const DosResult<HANDLE> h = OpenShared(r.path, {ShareAccess::ReadWrite, ShareDeny::Compat}, OPEN_ALWAYS);
    if (!h.ok()) return {-1, h.error};
    if (!SetEndOfFile(h.value)) {
        const DosError e = LastDosError();
        CloseHandle(h.value);
        return FailWith<DosHandle>(e);
    }
    return FinishCreate(h.value, r, attributes);
}

// CREATE_NEW makes the file only where no entry has the name; a reparse point there (a link
// that may lead nowhere) is found first and counts as taken as well.
DosResult<DosHandle> DosCreateNew(std::string_view name, uint8_t attributes) {
    const Resolved r = Resolve(name);
    if (const DosError e = CheckNameToCreate(r); e != DosError::None) return FailWith<DosHandle>(e);
    if (r.exists()) return FailWith<DosHandle>(DosError::FileExists);
    const DosResult<HANDLE> h = OpenShared(r.path, {ShareAccess::ReadWrite, ShareDeny::Compat}, CREATE_NEW);
    if (!h.ok()) return {-1, h.error};
    return FinishCreate(h.value, r, attributes);
}

DosResult<uint16_t> DosRead(DosHandle h, void* buffer, uint16_t count) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint16_t>(DosError::InvalidHandle);
    if (f->access == ShareAccess::Write) return FailWith<uint16_t>(DosError::AccessDenied);
    auto* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!ReadFile(f->handle, bytes + done, count - done, &n, nullptr)) {
            // A pipe whose writer has gone is at its end.
            if (GetLastError() == ERROR_BROKEN_PIPE) break;
            if (done > 0) break;
            return FailWith<uint16_t>(LastDosError());
        }
        if (n == 0) break;
        done += n;
        if (f->standard) break;  // a console or pipe gives what it has
    }
    return {static_cast<uint16_t>(done), DosError::None};
}

namespace {

// DOS cuts the file at the current position when asked to write nothing. The standard
// handles are devices there, which have nothing to cut.
DosResult<uint16_t> CutAtPosition(const OpenFile& f) {
    if (f.standard) return {0, DosError::None};
    if (!SetEndOfFile(f.handle)) return FailWith<uint16_t>(LastDosError());
    return {0, DosError::None};
}

bool DiskFull(DWORD e) { return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL; }

}  // namespace

DosResult<uint16_t> DosWrite(DosHandle h, const void* buffer, uint16_t count) {
    ++Files().writes;
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint16_t>(DosError::InvalidHandle);
    if (f->access == ShareAccess::Read) return FailWith<uint16_t>(DosError::AccessDenied);
    if (count == 0) return CutAtPosition(*f);
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!WriteFile(f->handle, bytes + done, count - done, &n, nullptr)) {
            if (DiskFull(GetLastError())) break;  // full: short count
            if (done > 0) break;
            return FailWith<uint16_t>(LastDosError());
        }
        if (n == 0) break;
        done += n;
    }
    return {static_cast<uint16_t>(done), DosError::None};
}

DosResult<uint32_t> DosSeek(DosHandle h, int32_t offset, SeekOrigin origin) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint32_t>(DosError::InvalidHandle);
    const DWORD method = origin == SeekOrigin::Start ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(f->handle, distance, &position, method)) return FailWith<uint32_t>(LastDosError());
    return {static_cast<uint32_t>(position.QuadPart), DosError::None};
}

namespace {

// Writes a file's data and its directory entry through to the device. Consoles and pipes
// have nothing to flush.
DosError FlushHandle(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_DISK) return DosError::None;
    return FlushFileBuffers(h) ? DosError::None : LastDosError();
}

DosError FlushPath(const std::string& path) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastDosError();
    const DosError flushed = FlushHandle(h);
    CloseHandle(h);
    return flushed;
}

}  // namespace

// DOS's close writes the file's buffers and directory entry out. A handle without write
// access has nothing to flush. The handle is gone whatever the flush gives; its failure is
// reported.
DosError DosClose(DosHandle h) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    const OpenFile closing = *f;
    *f = OpenFile{};
    if (closing.standard) return DosError::None;
    const DosError flushed = closing.access == ShareAccess::Read ? DosError::None : FlushHandle(closing.handle);
    const DosError closed = CloseHandle(closing.handle) ? DosError::None : LastDosError();
    if (flushed != DosError::None) return Fail(flushed);
    if (closed != DosError::None) return Fail(closed);
    return DosError::None;
}

DosError DosCommit(DosHandle h) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    if (f->access == ShareAccess::Read) return DosError::None;
    const DosError flushed = FlushHandle(f->handle);
    return flushed == DosError::None ? DosError::None : Fail(flushed);
}

DosError DosDelete(std::string_view name) {
    const Resolved r = Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (r.parts.empty()) return Fail(DosError::AccessDenied);
    if (HasWildcards(r.parts.back()) || !r.exists()) return Fail(DosError::FileNotFound);
    if (r.directory()) return Fail(DosError::AccessDenied);
    // DOS looks for the file among ordinary files: a hidden or system file is not found.
    if ((r.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) return Fail(DosError::FileNotFound);
    if (r.readOnly()) return Fail(DosError::AccessDenied);
    if (!DeleteFileW(Wide(r.path).c_str())) return FailLast();
    return DosError::None;
}

namespace {

struct RenamePair {
    DosError error = DosError::None;
    Resolved from, to;
};

RenamePair ResolveRename(std::string_view from, std::string_view to) {
    RenamePair p{DosError::None, Resolve(from), Resolve(to)};
    if (p.from.error != DosError::None) p.error = p.from.error;
    else if (NamesNothing(p.from) || !p.from.exists()) p.error = DosError::FileNotFound;
    else if (p.to.error != DosError::None) p.error = p.to.error;
    else if (NamesNothing(p.to)) p.error = DosError::PathNotFound;
    else if (p.from.drive != p.to.drive) p.error = DosError::NotSameDevice;
    else if (!p.from.directory() && p.from.readOnly()) p.error = DosError::AccessDenied;
    return p;
}

}  // namespace

DosError DosRename(std::string_view from, std::string_view to) {
    const RenamePair p = ResolveRename(from, to);
    if (p.error != DosError::None) return Fail(p.error);
    if (p.to.exists()) return Fail(DosError::AccessDenied);
    if (!MoveFileExW(Wide(p.from.path).c_str(), Wide(p.to.path).c_str(), 0)) return FailLast();
    return DosError::None;
}

// The new file's bytes reach the device before its name takes the old one's place, and the
// rename itself is written through: a power cut leaves the old file or the whole new one.
DosError DosReplace(std::string_view from, std::string_view to) {
    const RenamePair p = ResolveRename(from, to);
    if (p.error != DosError::None) return Fail(p.error);
    // Only an ordinary file takes another's place: never a link's, nor by a link.
    if (p.to.directory() || p.to.readOnly() || p.to.reparsePoint() || p.from.reparsePoint() || p.from.directory())
        return Fail(DosError::AccessDenied);
    if (DosError e = FlushPath(p.from.path); e != DosError::None) return Fail(e);
    if (!MoveFileExW(Wide(p.from.path).c_str(), Wide(p.to.path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FailLast();
    return DosError::None;
}

DosError DosMakeDir(std::string_view name) {
    const Resolved r = Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (r.parts.empty() || r.exists()) return Fail(DosError::AccessDenied);
    if (HasWildcards(r.parts.back())) return Fail(DosError::PathNotFound);
    if (!CreateDirectoryW(Wide(r.path).c_str(), nullptr)) return FailLast();
    return DosError::None;
}

DosError DosChangeDir(std::string_view name) {
    const Resolved r = Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (!r.directory() || (!r.parts.empty() && HasWildcards(r.parts.back()))) return Fail(DosError::PathNotFound);
    win32::SetDriveDirectory(r.drive, r.parts);
    return DosError::None;
}

DosResult<uint8_t> DosGetAttributes(std::string_view name) {
    const Resolved r = Resolve(name);
    if (r.error != DosError::None) return FailWith<uint8_t>(r.error);
    if (NamesNothing(r) || !r.exists()) return FailWith<uint8_t>(DosError::FileNotFound);
    return {DosAttributesOf(r.attributes), DosError::None};
}

DosError DosSetAttributes(std::string_view name, uint8_t attributes) {
    if ((attributes & (attr::Directory | 0x08)) != 0) return Fail(DosError::AccessDenied);
    const Resolved r = Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (NamesNothing(r) || !r.exists()) return Fail(DosError::FileNotFound);
    const DWORD wanted = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesW(Wide(r.path).c_str(), wanted)) return FailLast();
    return DosError::None;
}

namespace {

struct DirEntry {
    std::string name;
    uint8_t attributes = 0;
    uint32_t size = 0;
};

// A listing that fails is reported by the error table, as every service's failure is: too
// many open files is not "no such file". The end of the list is no failure.
DosResult<std::vector<DirEntry>> ListMatching(const std::string& dir, std::string_view pattern, uint8_t mask) {
    std::vector<DirEntry> found;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(Wide(dir.back() == '\\' ? dir + "*" : dir + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES) return {std::move(found), DosError::None};
        return {{}, win32::DosErrorFromSystem(e)};
    }
    do {
        const std::string n = win32::Narrow(data.cFileName);
        if (n == "." || n == ".." || !WildcardMatch(pattern, n)) continue;
        const uint8_t attributes = DosAttributesOf(data.dwFileAttributes);
        const uint8_t special = attributes & (attr::Hidden | attr::System | attr::Directory);
        if ((special & ~mask) != 0) continue;
        const bool directory = (attributes & attr::Directory) != 0;
        const uint32_t size = directory ? 0 : data.nFileSizeHigh != 0 ? UINT32_MAX : data.nFileSizeLow;
        found.push_back({n, attributes, size});
    } while (FindNextFileW(find, &data));
    const DWORD ended = GetLastError();
    FindClose(find);
    if (ended != ERROR_NO_MORE_FILES) return {{}, win32::DosErrorFromSystem(ended)};
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return {std::move(found), DosError::None};
}

}  // namespace

DosResult<FindResult> DosFindFirst(std::string_view name, uint8_t attributeMask) {
    const Resolved r = Resolve(name);
    if (r.error != DosError::None) return FailWith<FindResult>(r.error);
    if (r.parts.empty()) return FailWith<FindResult>(DosError::NoMoreFiles);
    const std::vector<std::string> dirParts(r.parts.begin(), r.parts.end() - 1);
    const std::string dir = win32::SystemPath(r.drive, dirParts);
    const DWORD dirAttributes = dirParts.empty() ? FILE_ATTRIBUTE_DIRECTORY : GetFileAttributesW(Wide(dir).c_str());
    if (dirAttributes == INVALID_FILE_ATTRIBUTES || (dirAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return FailWith<FindResult>(DosError::PathNotFound);
    const DosResult<std::vector<DirEntry>> found = ListMatching(dir, r.parts.back(), attributeMask);
    if (!found.ok()) return FailWith<FindResult>(found.error);
    if (found.value.empty()) return FailWith<FindResult>(DosError::NoMoreFiles);
    const DirEntry& first = found.value.front();
    return {{DosUpper(first.name), first.attributes, first.size}, DosError::None};
}

uint8_t DosGetDrive() { return static_cast<uint8_t>(win32::CurrentDrive() - 'A'); }

uint8_t DosSelectDrive(uint8_t drive) {
    if (drive < 26) win32::SelectCurrentDrive(static_cast<char>('A' + drive));
    return 26;
}

DosResult<std::string> DosGetCurrentDir(uint8_t drive) {
    const char letter = drive == 0 ? win32::CurrentDrive() : static_cast<char>('A' + drive - 1);
    if (drive > 26 || !win32::DriveExists(letter)) return FailWith<std::string>(DosError::InvalidDrive);
    return {win32::FormatDosPath(letter, win32::DriveDirectory(letter)).substr(3), DosError::None};
}

std::string DosFullCurrentDir() {
    return win32::FormatDosPath(win32::CurrentDrive(), win32::DriveDirectory(win32::CurrentDrive()));
}

uint16_t DosVersion() { return Files().version != 0 ? Files().version : RealVersion; }
void SetDosVersion(uint16_t version) { Files().version = version; }
uint32_t DosWriteCount() { return Files().writes; }
DosError DosExtendedError() { return Files().lastError; }

DosError RecordDosError(DosError error) { return Fail(error); }

HostName ResolveDosName(std::string_view dosName) {
    const Resolved r = Resolve(dosName);
    return {r.error, r.path, r.error == DosError::None && !r.parts.empty() && r.exists()};
}

std::string HostPathOf(std::string_view dosName) {
    const Resolved r = Resolve(dosName);
    return r.error == DosError::InvalidDrive ? std::string() : r.path;
}

// A name without a drive letter (a network path) has no DOS form.
std::string DosPathOf(std::string_view hostPath) {
    const std::wstring wide = Wide(hostPath);
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH + 1, buffer, nullptr);
    if (n == 0 || n > MAX_PATH) return {};
    const DosPath path = ParseDosPath(win32::Narrow(std::wstring_view(buffer, n)));
    if (path.drive == 0 || path.badDrive || !path.absolute) return {};
    return win32::FormatDosPath(path.drive, ApplyDosPath({}, path));
}

}  // namespace platform
