// The module directory on Windows. The directory is held open (not shared for deletion, so
// it cannot be renamed or removed meanwhile) and named by its final path; each new program
// is made with CREATE_NEW, which takes no link, and renamed through its own handle. A
// running program cannot be replaced, but it can be renamed: the old one goes aside first.
#include "platform/program_copy.h"

#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <cwctype>

#include "platform/program_query.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

// A handle closed when it goes out of scope.
struct Handle {
    // INVALID_HANDLE_VALUE stands for "nothing to close". It is also what CreateFileW returns on
    // failure, so its result goes straight into a Handle and ok() is asked afterwards.
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    // A copy would close the same handle a second time, so there is none.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

}  // namespace

// The destructor body runs before the members go, so the mutex is given up while the directory is
// still held open. Windows ties a mutex to the thread that took it: a State that holds the lock
// has to be destroyed on the thread that called Lock.
struct HostDirectory::State {
    Handle handle{INVALID_HANDLE_VALUE};
    std::wstring path;      // the final path, without the \\?\ prefix
    std::string shown;      // the same for messages
    HANDLE lock = nullptr;  // the mutex that keeps other runs away, while held
    ~State() {
        if (lock != nullptr) {
            ReleaseMutex(lock);
            CloseHandle(lock);
        }
    }
};

namespace {

// The system allocates the text, so it is given back with LocalFree. The line end and full stop
// are cut off because the text ends up inside longer messages: "Access is denied.\r\n" becomes
// "Access is denied". A code without a text gives "system error" and its number.
std::string SystemText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n > 0 ? std::wstring(buffer, n) : L"system error " + std::to_wstring(code);
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) text.pop_back();
    return win32::Narrow(text);
}

HostStatus Failed(const std::wstring& what, DWORD code) {
    return HostStatus::Failure(win32::Narrow(what) + ": " + SystemText(code));
}

// A root already ends in a backslash and must not get a second one: "C:\" and "A" give "C:\A",
// "C:\VOSK" and "A" give "C:\VOSK\A".
std::wstring Join(const std::wstring& dir, std::wstring_view name) {
    return dir.ends_with(L'\\') ? dir + std::wstring(name) : dir + L'\\' + std::wstring(name);
}

// Makes paths comparable, not fit for display: "C:\Windows\" becomes "c:\windows". The limit of
// three characters keeps the backslash of "C:\", which without it would no longer be a root.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    return text;
}

// The UNC form is tested first because it also starts with the shorter prefix. Its cut at 7 keeps
// one backslash and the other is put back: "\\?\UNC\server\share" becomes "\\server\share".
std::wstring WithoutPrefix(std::wstring path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

// How long the root of a full path is: "C:\" or "\\server\share\".
size_t RootLength(const std::wstring& path) {
    // A path that does not start with two backslashes is taken to have a drive root of three
    // characters, or fewer if the path itself is shorter.
    if (!path.starts_with(L"\\\\")) return std::min<size_t>(3, path.size());
    size_t at = 2;
    // Finds the backslash after the server and then the one after the share. For
    // "\\server\share\dir" these are at 8 and 14, so the root is 15 long. Where the share has no
    // backslash after it, the whole path is the root.
    for (int part = 0; part < 2 && at != std::wstring::npos; ++part) at = path.find(L'\\', at + 1);
    return at == std::wstring::npos ? path.size() : at + 1;
}

// An unset variable and one too long for the buffer both give an empty string, which IsSystemPath
// has to skip rather than compare.
std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH + 1);
    return n == 0 || n > MAX_PATH ? std::wstring() : std::wstring(buffer, n);
}

// True for a root, for the Windows directory with all below it, and for a few shared directories
// themselves. A directory inside one of those, such as "C:\Program Files\VOSK", is not a system
// path.
bool IsSystemPath(const std::wstring& full) {
    const std::wstring path = Lower(full);
    if (path.size() <= RootLength(path)) return true;
    wchar_t windows[MAX_PATH + 1];
    const UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH) {
        const std::wstring system = Lower(std::wstring(windows, n));
        // The added backslash keeps the match to whole names: "c:\windows\temp" is below
        // "c:\windows", "c:\windows2" is not.
        if (path == system || path.starts_with(system + L"\\")) return true;
    }
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"ProgramData", L"PUBLIC"}) {
        const std::wstring dir = Environment(name);
        if (!dir.empty() && path == Lower(dir)) return true;
    }
    const std::wstring profile = Lower(Environment(L"USERPROFILE"));
    return !profile.empty() && path == profile.substr(0, profile.rfind(L'\\'));
}

// Asks the open handle, so links on the way are resolved and the answer is where the directory
// really is. Empty on failure; Open then keeps the path it was given.
std::wstring FinalPath(HANDLE handle) {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    return WithoutPrefix(buffer);
}

// Stops at each backslash after the root and at the end, making what is missing from the top down.
// For "C:\A\B" the root is 3 long and the prefixes tried are "C:\A" and "C:\A\B".
HostStatus MakeDirectories(const std::wstring& full) {
    for (size_t at = RootLength(full); at <= full.size(); ++at) {
        if (at != full.size() && full[at] != L'\\') continue;
        const std::wstring prefix = full.substr(0, at);
        if (GetFileAttributesW(prefix.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        // Tests the whole path, not the prefix, and does so at the first missing directory, so a
        // refusal leaves nothing half made. Where every directory already exists, this test is not
        // reached.
        if (IsSystemPath(full)) return {HostStatus::Kind::SystemDirectory, win32::Narrow(full)};
        // Another process may make the directory between the check above and this call; that
        // counts as made.
        if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return Failed(prefix, GetLastError());
    }
    return {};
}

HostStatus CopyBytes(HANDLE from, HANDLE to, const std::wstring& what) {
    // Static to keep 64 KB off the stack. All calls share it, so two copies must not run at the
    // same time.
    static char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) return Failed(L"reading for " + what, GetLastError());
        // A successful read of no bytes is the end of the file.
        if (got == 0) return {};
        DWORD put = 0;
        if (!WriteFile(to, buffer, got, &put, nullptr) || put != got) return Failed(L"writing " + what, GetLastError());
    }
}

// The old program's access list, for the new one; the owner stays the account that runs
// this (Windows gives a file away only with the restore privilege).
HostStatus CopyAccessList(const std::wstring& old, HANDLE to, const std::wstring& what) {
    // READ_CONTROL is enough to read the access list, and sharing everything lets this open
    // succeed while the old program is in use. If the name is a link, the link itself is opened,
    // not its target.
    Handle from(CreateFileW(old.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!from.ok()) return Failed(old, GetLastError());
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD rc = GetSecurityInfo(from.h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                               &descriptor);
    if (rc != ERROR_SUCCESS) return Failed(old, rc);
    // The list points into the descriptor, which may therefore be freed only after this call. The
    // target handle needs WRITE_DAC, which PlaceProgram asks for when it creates the file.
    rc = SetSecurityInfo(to, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    return rc == ERROR_SUCCESS ? HostStatus{} : Failed(L"setting the access list of " + what, rc);
}

// Renames the open file to `to` in the same directory.
bool RenameOpenFile(HANDLE file, const std::wstring& to) {
    // The structure already has room for one character of the name, so the zeroed block also
    // leaves a terminator after it. FileNameLength counts bytes and leaves that terminator out.
    const size_t bytes = sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t);
    std::string block(bytes, '\0');
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    // An existing target makes the rename fail, which is why PlaceProgram moves the old program
    // away first. The handle must have been opened with DELETE.
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::copy(to.begin(), to.end(), info->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(bytes)) != 0;
}

}  // namespace

HostDirectory::HostDirectory() : state(new State) {}
// Deleting needs the complete State, which is defined only in this file.
void HostDirectory::StateDeleter::operator()(State* gone) const { delete gone; }

HostStatus HostDirectory::Open(std::string_view path, bool make, HostDirectory& out) {
    const std::wstring wide = win32::Wide(path);
    if (wide.empty()) return HostStatus::Failure("\"\": " + SystemText(ERROR_PATH_NOT_FOUND));
    std::wstring full(32768, L'\0');
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size()) return Failed(wide, GetLastError());
    full.resize(n);
    if (make)
        if (HostStatus s = MakeDirectories(full); !s.ok()) return s;
    // Kept from being renamed or removed while it is open.
    HANDLE handle = CreateFileW(full.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed(full, GetLastError());
    // Whatever `out` held before, its lock included, is let go here. The new handle is stored at
    // once, so the returns below leave it owned by `out`.
    out = HostDirectory();
    out.state->handle.h = handle;
    BY_HANDLE_FILE_INFORMATION info{};
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory but opens a plain file as well, so
    // the attributes decide.
    if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return Failed(full, ERROR_DIRECTORY);
    const std::wstring final = FinalPath(handle);
    out.state->path = final.empty() ? full : final;
    out.state->shown = win32::Narrow(out.state->path);
    return {};
}

const std::string& HostDirectory::Path() const { return state->shown; }

bool HostDirectory::IsSystemDirectory() const { return IsSystemPath(state->path); }

bool HostDirectory::OwnedBySystem() const { return false; }

// Volume serial number and file index name a directory whatever path led to it. Both handles are
// open, so neither index can pass to another directory meanwhile. If either query fails, the paths
// are compared without regard to case.
bool HostDirectory::SameAs(const HostDirectory& other) const {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!GetFileInformationByHandle(state->handle.h, &a) || !GetFileInformationByHandle(other.state->handle.h, &b))
        return Lower(state->path) == Lower(other.state->path);
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// A mutex named for the directory's identity on its volume, so that every name of one
// directory meets the same one. A run that was ended while it held it leaves it abandoned,
// which the next run takes over.
HostStatus HostDirectory::Lock() {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(state->handle.h, &info)) return Failed(state->path, GetLastError());
    const std::wstring name = L"vosk-setup-" + std::to_wstring(info.dwVolumeSerialNumber) + L"-" +
                              std::to_wstring(info.nFileIndexHigh) + L"-" + std::to_wstring(info.nFileIndexLow);
    // Created without being owned, so that the run that makes the mutex and one that finds it both
    // take it by the wait below.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) return Failed(state->path, GetLastError());
    const DWORD waited = WaitForSingleObject(mutex, 10000);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return HostStatus::Failure(state->shown + ": another vosk-setup has been at work there for 10 s");
    }
    // Set only once the mutex is owned, because the destructor releases whatever stands here. Lock
    // is meant for one call per opened directory: a second would overwrite this handle.
    state->lock = mutex;
    return {};
}

// Subdirectories are listed too. A directory that cannot be read gives an empty list, just like
// one with nothing in it.
std::vector<std::string> HostDirectory::Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(Join(state->path, L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(win32::Narrow(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

EntryKind HostDirectory::Kind(std::string_view name) const {
    const std::wstring path = Join(state->path, win32::Wide(name));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only a name the system reports as not found is Missing. Any other error gives Other, so
        // that PlaceProgram refuses the name instead of taking it for free.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::Missing : EntryKind::Other;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
        return EntryKind::Other;
    Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.ok() || !GetFileInformationByHandle(file.h, &info)) return EntryKind::Other;
    // A file with a second hard link counts as Other, since it is also reachable under another
    // name.
    return info.nNumberOfLinks == 1 ? EntryKind::OrdinaryFile : EntryKind::Other;
}

HostStatus HostDirectory::Remove(std::string_view name) const {
    const std::wstring path = Join(state->path, win32::Wide(name));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {HostStatus::Kind::Kept, {}};
    if (DeleteFileW(path.c_str())) return {};
    const DWORD error = GetLastError();
    // Windows refuses to delete a program while it runs, so a refusal is reported as Kept and not
    // as a failure. A name that does not exist does end in Failed.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return {HostStatus::Kind::Kept, {}};
    return Failed(path, error);
}

HostStatus HostDirectory::PlaceProgram(const HostDirectory& from, std::string_view nameView,
                                       std::string_view tempView, std::string_view asideView, bool& replaced) const {
    const std::wstring name = win32::Wide(nameView);
    const std::wstring target = Join(state->path, name);
    const std::wstring temp = Join(state->path, win32::Wide(tempView));
    const std::wstring aside = Join(state->path, win32::Wide(asideView));
    const std::wstring sourcePath = Join(from.state->path, name);
    // Sharing for reading only keeps others from writing to the source while it is copied.
    Handle source(CreateFileW(sourcePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.ok()) return Failed(sourcePath, GetLastError());
    // Settled before anything is created, so a refused name leaves no temporary file behind.
    const EntryKind old = Kind(nameView);
    if (old == EntryKind::Other) return HostStatus::Failure(win32::Narrow(target) + " is a link or no ordinary file");
    replaced = old == EntryKind::OrdinaryFile;
    // CREATE_NEW makes the file or fails, also where a link stands under the name.
    Handle out(CreateFileW(temp.c_str(), GENERIC_WRITE | WRITE_DAC | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // No one else can open the new file until this handle closes. WRITE_DAC serves the access
    // list, DELETE the rename and the removal after a failure.
    if (!out.ok()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return {HostStatus::Kind::NameTaken, win32::Narrow(temp)};
        return Failed(L"creating " + temp, error);
    }
    // From here `placed` carries the first failure and each later step runs only while it is ok.
    // Contents, access list and flush all come before the renames, so the final name never shows
    // an unfinished program.
    HostStatus placed = CopyBytes(source.h, out.h, temp);
    if (placed.ok() && replaced) placed = CopyAccessList(target, out.h, temp);
    if (placed.ok() && !FlushFileBuffers(out.h)) placed = Failed(L"flushing " + temp, GetLastError());
    // The old program aside (Windows renames a running program, but does not replace it),
    // the new one in its place, and the old one back should that fail.
    if (placed.ok() && replaced && !MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
        placed = GetLastError() == ERROR_ALREADY_EXISTS ? HostStatus{HostStatus::Kind::NameTaken, win32::Narrow(aside)}
                                                        : Failed(L"renaming aside " + target, GetLastError());
    // Going through the handle renames the very file that was written, whatever has happened to
    // the temporary name.
    if (placed.ok() && !RenameOpenFile(out.h, target)) {
        placed = Failed(L"renaming " + temp, GetLastError());
        if (replaced) MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    if (!placed.ok()) {
        // Marks the new file for deletion, which happens when `out` closes its handle on return.
        FILE_DISPOSITION_INFO gone{TRUE};
        SetFileInformationByHandle(out.h, FileDispositionInfo, &gone, sizeof gone);
        return placed;
    }
    if (replaced) DeleteFileW(aside.c_str());  // kept while it runs; a later run takes it away
    return {};
}

// NTFS logs a rename in its journal before the call returns; a directory has no buffers of
// its own to flush.
HostStatus HostDirectory::Flush() const { return {}; }

HostStatus OpenProgramDirectory(HostDirectory& out) {
    const std::string self = ProgramHostPath();
    const size_t slash = self.find_last_of("\\/");
    if (self.empty() || slash == std::string::npos) return HostStatus::Failure("this program's own path cannot be read");
    // The backslash stays on: "C:\SETUP.EXE" must give "C:\", since "C:" alone means the current
    // directory of that drive. Nothing is to be made, as the running program's directory already
    // exists.
    return HostDirectory::Open(self.substr(0, slash + 1), false, out);
}

}  // namespace platform
