// The host's files for the DOS file service, on Windows. DOS names are the system's names:
// the system finds them regardless of case, enforces the sharing modes (between processes
// and across a network share) and keeps the attributes.
#include "platform/internal/host_files.h"

#include <windows.h>
#include <winternl.h>

#include "platform/dos_files.h"
#include "platform/internal/dos_drives.h"
#include "platform/internal/dos_path.h"
#include "platform/win32/drives.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform::host {

using win32::LastDosError;
using win32::Wide;

namespace {

constexpr DWORD AttributeBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;

uint8_t DosAttributesOf(DWORD attributes) { return static_cast<uint8_t>(attributes & AttributeBits); }

HANDLE Handle(File f) { return reinterpret_cast<HANDLE>(f.handle); }

Entry EntryOf(DWORD attributes) {
    Entry e;
    if (attributes == INVALID_FILE_ATTRIBUTES) return e;
    e.named = e.exists = true;
    e.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.ordinary = !e.directory;
    e.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // A symbolic link, junction or other reparse point: read through, never written through.
    e.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return e;
}

// The final path of what `path` leads to, reparse points followed; empty when it cannot be
// opened.
std::wstring FinalPath(const std::string& path) {
    HANDLE h = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetFinalPathNameByHandleW(h, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= MAX_PATH * 4) return {};
    std::wstring final(buffer, n);
    CharUpperBuffW(final.data(), static_cast<DWORD>(final.size()));
    return final;
}

// A reparse point (a junction, a directory link) on the way leads out of the directory it
// stands in when what it leads to is not below that directory: its maker could have pointed
// it anywhere. Windows gives no owner rule to go by, so the walk keeps to the tree.
bool LeadsOut(const std::string& dir, const std::string& link) {
    const std::wstring inside = FinalPath(dir);
    const std::wstring target = FinalPath(link);
    if (inside.empty() || target.empty()) return true;
    const std::wstring prefix = inside.back() == L'\\' ? inside : inside + L'\\';
    return target.compare(0, prefix.size(), prefix) != 0;
}

// The components as the file system spells them, as far as they exist; the rest as given
// (a name about to be created keeps the program's spelling). A directory on the way that is
// a reparse point leading out of its directory is access denied.
DosError TakeSystemSpelling(char drive, std::vector<std::string>& parts) {
    std::string path{drive, ':', '\\'};
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string& part = parts[i];
        if (part == "." || part == ".." || HasWildcards(part)) return DosError::None;
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW(Wide(path + part).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return DosError::None;
        FindClose(find);
        part = win32::Narrow(data.cFileName);
        const bool onTheWay = i + 1 < parts.size();
        if (onTheWay && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && LeadsOut(path, path + part))
            return DosError::AccessDenied;
        path += part + "\\";
    }
    return DosError::None;
}

// The attributes of a directory, given by its components from the drive's root.
DWORD DirectoryAttributes(char drive, const std::vector<std::string>& dirParts) {
    return dirParts.empty() ? FILE_ATTRIBUTE_DIRECTORY
                            : GetFileAttributesW(Wide(win32::SystemPath(drive, dirParts)).c_str());
}

bool IsDirectory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void ResolveOnDrive(const DosPath& path, Resolved& r) {
    r.parts = ApplyDosPath(drives::Directory(r.drive), path);
    r.error = TakeSystemSpelling(r.drive, r.parts);
    r.path = win32::SystemPath(r.drive, r.parts);
    r.root = win32::SystemPath(r.drive, {});
    if (r.error != DosError::None) return;
    if (r.parts.empty()) {
        r.entry = EntryOf(FILE_ATTRIBUTE_DIRECTORY);
        return;
    }
    // A wildcard names no file; only the directory it is looked for in must exist.
    if (HasWildcards(r.parts.back())) {
        const std::vector<std::string> dirParts(r.parts.begin(), r.parts.end() - 1);
        if (!IsDirectory(DirectoryAttributes(r.drive, dirParts))) r.error = DosError::PathNotFound;
        return;
    }
    const DWORD attributes = GetFileAttributesW(Wide(r.path).c_str());
    r.entry = EntryOf(attributes);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        if (e == ERROR_PATH_NOT_FOUND || e == ERROR_DIRECTORY || e == ERROR_INVALID_NAME) r.error = DosError::PathNotFound;
    }
}

namespace {

// The host path of the directory that a resolved name's last component is looked for in;
// PathNotFound when there is none.
DosResult<std::string> ParentDirectory(const Resolved& r) {
    if (r.parts.empty()) return {{}, DosError::PathNotFound};
    const std::vector<std::string> dirParts(r.parts.begin(), r.parts.end() - 1);
    if (!IsDirectory(DirectoryAttributes(r.drive, dirParts))) return {{}, DosError::PathNotFound};
    return {win32::SystemPath(r.drive, dirParts), DosError::None};
}

}  // namespace

void EnterDirectory(const Resolved& r) { drives::SetDirectory(r.drive, r.parts); }

File StandardFile(int which) {
    const DWORD standard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    return {reinterpret_cast<intptr_t>(GetStdHandle(standard[which]))};
}


namespace {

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

DWORD CreationOf(Disposition how) {
    switch (how) {
        case Disposition::Existing: return OPEN_EXISTING;
        case Disposition::OpenOrCreate: return OPEN_ALWAYS;
        case Disposition::CreateNew: break;
    }
    return CREATE_NEW;
}

// Whether an open handle is a reparse point itself (a link opened rather than followed).
bool IsReparsePoint(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(h, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The directory that holds a resolved name, opened as itself (never through a reparse point
// under its name) and kept from being renamed or removed while it is held: the name is then
// opened relative to it. INVALID_HANDLE_VALUE when it cannot be opened so, or is a reparse
// point.
HANDLE OpenParent(const Resolved& r) {
    if (r.parts.empty()) return INVALID_HANDLE_VALUE;
    const std::vector<std::string> dirParts(r.parts.begin(), r.parts.end() - 1);
    HANDLE dir = CreateFileW(Wide(win32::SystemPath(r.drive, dirParts)).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (dir != INVALID_HANDLE_VALUE && IsReparsePoint(dir)) {
        CloseHandle(dir);
        return INVALID_HANDLE_VALUE;
    }
    return dir;
}

using NtCreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                          ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

// ntdll's own open, relative to a directory handle; null where the system has none.
NtCreateFileCall RelativeOpenCall() {
    static const auto call = reinterpret_cast<NtCreateFileCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
    return call;
}

// A create-new whose name is taken is "file exists", as CREATE_NEW by path gives it; ntdll
// names that case "already exists", which is access denied elsewhere.
DosError DosErrorOfStatus(NTSTATUS status, Disposition how) {
    static const auto toError = reinterpret_cast<StatusToErrorCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError")));
    if (toError == nullptr) return DosError::AccessDenied;
    const ULONG code = toError(status);
    if (how == Disposition::CreateNew && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS))
        return DosError::FileExists;
    return win32::DosErrorFromSystem(code);
}

ULONG NtDispositionOf(Disposition how) {
    switch (how) {
        case Disposition::Existing: return FILE_OPEN;
        case Disposition::OpenOrCreate: return FILE_OPEN_IF;
        case Disposition::CreateNew: break;
    }
    return FILE_CREATE;
}

// The last component opened in the directory `dir` holds, a reparse point under it opened
// itself (FILE_OPEN_REPARSE_POINT): no name on the way is looked up again.
HANDLE OpenRelative(HANDLE dir, const std::string& name, ShareOpen share, Disposition how, DosError& error) {
    std::wstring wide = Wide(name);
    UNICODE_STRING unicode{};
    unicode.Buffer = wide.data();
    unicode.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    unicode.MaximumLength = unicode.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, dir, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = INVALID_HANDLE_VALUE;
    const NTSTATUS status = RelativeOpenCall()(
        &h, DesiredAccess(share.access) | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr,
        FILE_ATTRIBUTE_NORMAL, ShareModeOf(share.deny), NtDispositionOf(how),
        FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (status < 0) {
        error = DosErrorOfStatus(status, how);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// An open that may write takes its last name relative to the directory's handle where the
// system gives that (NtCreateFile); elsewhere, by the path.
HANDLE OpenForWriting(const Resolved& r, ShareOpen share, Disposition how, DosError& error) {
    HANDLE dir = RelativeOpenCall() != nullptr ? OpenParent(r) : INVALID_HANDLE_VALUE;
    if (dir != INVALID_HANDLE_VALUE) {
        HANDLE h = OpenRelative(dir, r.parts.back(), share, how, error);
        CloseHandle(dir);
        return h;
    }
    HANDLE h = CreateFileW(Wide(r.path).c_str(), DesiredAccess(share.access), ShareModeOf(share.deny), nullptr,
                           CreationOf(how), FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) error = LastDosError();
    return h;
}

}  // namespace

// Only files on a disk are opened: a device or a pipe could hold the open or never end a read.
// An open that may write takes a reparse point under the name itself, never what it leads to,
// and refuses it, so that a link planted between the caller's look and this open is not
// written through (as O_NOFOLLOW does on POSIX).
DosResult<File> Open(const Resolved& r, ShareOpen share, Disposition how) {
    const bool writing = share.access != ShareAccess::Read;
    DosError failed = DosError::None;
    HANDLE h = writing ? OpenForWriting(r, share, how, failed)
                       : CreateFileW(Wide(r.path).c_str(), DesiredAccess(share.access), ShareModeOf(share.deny), nullptr,
                                     CreationOf(how), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {{}, writing ? failed : LastDosError()};
    if (GetFileType(h) != FILE_TYPE_DISK || (writing && IsReparsePoint(h))) {
        CloseHandle(h);
        return {{}, DosError::AccessDenied};
    }
    return {{reinterpret_cast<intptr_t>(h)}, DosError::None};
}

// Through the handle of the file just made, whatever its name holds by now.
DosError SetCreatedAttributes(File f, const Resolved&, uint8_t attributes) {
    const DWORD wanted = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_ARCHIVE);
    FILE_BASIC_INFO info{};  // times of 0 stay as they are
    info.FileAttributes = wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(Handle(f), FileBasicInfo, &info, sizeof info)) return LastDosError();
    return DosError::None;
}

// A pipe whose writer has gone is at its end.
DosResult<uint32_t> Read(File f, void* buffer, uint32_t count) {
    DWORD n = 0;
    if (ReadFile(Handle(f), buffer, count, &n, nullptr)) return {n, DosError::None};
    if (GetLastError() == ERROR_BROKEN_PIPE) return {0, DosError::None};
    return {0, LastDosError()};
}

DosResult<uint32_t> Write(File f, const void* buffer, uint32_t count) {
    DWORD n = 0;
    if (WriteFile(Handle(f), buffer, count, &n, nullptr)) return {n, DosError::None};
    const DWORD e = GetLastError();
    if (e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL) return {0, DosError::None};
    return {0, win32::DosErrorFromSystem(e)};
}

DosError CutHere(File f) { return SetEndOfFile(Handle(f)) ? DosError::None : LastDosError(); }

DosResult<int64_t> Seek(File f, int32_t offset, From from) {
    const DWORD method = from == From::Start ? FILE_BEGIN : from == From::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(Handle(f), distance, &position, method)) return {0, LastDosError()};
    return {position.QuadPart, DosError::None};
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

// The flush of the file writes its directory entry too.
DosError Flush(File f, bool) { return FlushHandle(Handle(f)); }

DosError Close(File f) { return CloseHandle(Handle(f)) ? DosError::None : LastDosError(); }

DosError Delete(const Resolved& r) { return DeleteFileW(Wide(r.path).c_str()) ? DosError::None : LastDosError(); }

DosError MakeDirectory(const Resolved& r) {
    return CreateDirectoryW(Wide(r.path).c_str(), nullptr) ? DosError::None : LastDosError();
}

DosError Rename(const Resolved& from, const Resolved& to) {
    return MoveFileExW(Wide(from.path).c_str(), Wide(to.path).c_str(), 0) ? DosError::None : LastDosError();
}

// The new file's bytes reach the device before its name takes the old one's place, and the
// rename itself is written through: a power cut leaves the old file or the whole new one.
DosError Replace(const Resolved& from, const Resolved& to) {
    if (DosError e = FlushPath(from.path); e != DosError::None) return e;
    if (!MoveFileExW(Wide(from.path).c_str(), Wide(to.path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastDosError();
    return DosError::None;
}

DosResult<uint8_t> GetAttributes(const Resolved& r) {
    const DWORD attributes = GetFileAttributesW(Wide(r.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {0, LastDosError()};
    return {DosAttributesOf(attributes), DosError::None};
}

DosError SetAttributes(const Resolved& r, uint8_t attributes) {
    const DWORD wanted = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesW(Wide(r.path).c_str(), wanted) ? DosError::None : LastDosError();
}

// The end of the list is no failure.
DosResult<std::vector<ListedEntry>> ListDirectory(const Resolved& r,
                                                  const std::function<bool(std::string_view)>& wanted) {
    const DosResult<std::string> parent = ParentDirectory(r);
    if (!parent.ok()) return parent.Failure();
    const std::string& dir = parent.Value();
    std::vector<ListedEntry> found;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(Wide(dir.back() == '\\' ? dir + "*" : dir + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES) return {std::move(found), DosError::None};
        return {{}, win32::DosErrorFromSystem(e)};
    }
    do {
        const std::string n = win32::Narrow(data.cFileName);
        if (n == "." || n == ".." || !wanted(n)) continue;
        const uint8_t attributes = DosAttributesOf(data.dwFileAttributes);
        const bool directory = (attributes & attr::Directory) != 0;
        const uint32_t size = directory ? 0 : data.nFileSizeHigh != 0 ? UINT32_MAX : data.nFileSizeLow;
        found.push_back({n, attributes, size});
    } while (FindNextFileW(find, &data));
    const DWORD ended = GetLastError();
    FindClose(find);
    if (ended != ERROR_NO_MORE_FILES) return {{}, win32::DosErrorFromSystem(ended)};
    return {std::move(found), DosError::None};
}

}  // namespace platform::host

namespace platform {

bool CompatibilityModeKept() { return false; }

std::string HostPathOf(std::string_view dosName) {
    const host::Resolved r = host::Resolve(dosName);
    return r.error == DosError::InvalidDrive ? std::string() : r.path;
}

// A name without a drive letter (a network path) has no DOS form.
std::string DosPathOf(std::string_view hostPath) {
    const std::wstring wide = win32::Wide(hostPath);
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH + 1, buffer, nullptr);
    if (n == 0 || n > MAX_PATH) return {};
    const DosPath path = ParseDosPath(win32::Narrow(std::wstring_view(buffer, n)));
    if (path.drive == 0 || path.badDrive || !path.absolute) return {};
    return drives::FormatDosPath(path.drive, ApplyDosPath({}, path));
}

}  // namespace platform
