// DOS process services on Windows: the command line as the tail, programs started with
// CreateProcessW and waited for.
#include "platform/process.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/internal/backend.h"
#include "platform/internal/host_process.h"
#include "platform/dos_files.h"
#include "platform/internal/dos_names.h"
#include "platform/internal/dos_path.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform {

using win32::Narrow;
using win32::Wide;

namespace {

void WriteAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0) return;
        bytes.remove_prefix(n);
    }
}

// The drive map is the other backend's: here DOS names are the system's own, and a map set
// for this system would be taken for something it is not.
void RefuseDriveMap() {
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return;
    std::string found;
    for (const wchar_t* e = block; *e != 0 && found.empty(); e += wcslen(e) + 1) {
        const std::string entry = Narrow(e);
        if (DosUpper(entry.substr(0, 11)) == "VOSK_DRIVE_") found = entry.substr(0, entry.find('='));
    }
    FreeEnvironmentStringsW(block);
    if (found.empty()) return;
    const std::string line = found + " is set, but on Windows DOS paths are the system's own paths and no drive "
                                     "map is used: remove it from the environment.\n";
    WriteAll(GetStdHandle(STD_ERROR_HANDLE), line);
    std::exit(1);
}

// The rest of the command line after the program's own name and the one blank after it,
// exactly as the caller gave it.
std::string TailOfCommandLine(std::wstring_view line) {
    size_t i = 0;
    if (!line.empty() && line[0] == L'"') {
        const size_t close = line.find(L'"', 1);
        i = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
    }
    if (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    return Narrow(line.substr(i));
}

std::string ModulePath() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return {};
    return Narrow(std::wstring_view(buffer, n));
}

}  // namespace

void StartProcess(int, char**) {
    RefuseDriveMap();
    // Before any file: at the open-file limit the failure line still has a screen.
    local_screen::Claim();
}

std::string CommandTail() { return TailOfCommandLine(GetCommandLineW()); }

std::string ProgramPath() { return DosPathOf(ModulePath()); }

std::string ProgramHostPath() { return ModulePath(); }

// The system's hidden entries (those starting with '=', the per-drive directories of the
// command interpreter) are not part of a DOS environment. The system keeps names in any case
// ("ComSpec") and finds them regardless of it; DOS keeps them in upper case, as its SET
// writes them, so they are given in upper case.
std::vector<std::string> Environment() {
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return entries;
    for (const wchar_t* e = block; *e != 0; e += wcslen(e) + 1) {
        if (*e == L'=') continue;
        std::string entry = Narrow(e);
        const size_t eq = entry.find('=');
        entries.push_back(DosUpper(entry.substr(0, eq)) + (eq == std::string::npos ? "" : entry.substr(eq)));
    }
    FreeEnvironmentStringsW(block);
    return entries;
}

namespace host {

namespace {

constexpr int StartAttempts = 5;

// Writes down a start made again, in the file that VOSK_START_RETRY_LOG names (set by tests,
// which count such starts); nothing where it is not set.
void NoteStartMadeAgain(const std::string& path, int attempt, DWORD error) {
    const wchar_t* log = _wgetenv(L"VOSK_START_RETRY_LOG");
    if (log == nullptr || *log == 0) return;
    const HANDLE f = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    WriteAll(f, "start " + std::to_string(attempt) + " of " + path + " failed with system error " +
                    std::to_string(error) + ", nothing started: started again\n");
    CloseHandle(f);
}

// Wine now and then fails a start on a loaded machine with an internal error, the new
// process having ended before it ran anything: such a start is made again, a few times at
// most, 100 ms apart. Any other failure is the answer at once.
bool Start(const std::string& path, std::wstring& line, DWORD flags, STARTUPINFOW& startup,
           PROCESS_INFORMATION& child) {
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(Wide(path).c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                           &child))
            return true;
        const DWORD e = GetLastError();
        if (e != ERROR_INTERNAL_ERROR || attempt == StartAttempts) {
            SetLastError(e);
            return false;
        }
        NoteStartMadeAgain(path, attempt, e);
        Sleep(100);
    }
}

}  // namespace

bool MayRun(const std::string&) { return true; }

// The program sees its own name first and then the tail, as it was given.
DosResult<int> Run(const std::string& path, std::string_view, std::string_view commandTail) {
    std::wstring line = L"\"" + Wide(path) + L"\"";
    if (!commandTail.empty()) line += L" " + Wide(commandTail);
    // The child gets our standard handles, as on DOS. Without a console of our own it gets a
    // console without a window rather than a window of its own; its own children share that
    // console and so get the standard handles too.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const DWORD flags = GetConsoleWindow() == nullptr && !local_screen::Available() ? CREATE_NO_WINDOW : 0;
    PROCESS_INFORMATION child{};
    if (!Start(path, line, flags, startup, child)) {
        const DWORD e = GetLastError();
        if (e == ERROR_NOT_ENOUGH_MEMORY || e == ERROR_OUTOFMEMORY) return {0, DosError::NotEnoughMemory};
        return {0, win32::DosErrorFromSystem(e)};
    }
    CloseHandle(child.hThread);
    // The program is waited for to its end: a wait that fails is tried again after a pause,
    // for at most about 10 s of failures, before it is reported.
    constexpr int MaxFailedWaits = 1000;
    bool ended = false;
    for (int failed = 0; !ended && failed < MaxFailedWaits; ++failed) {
        ended = WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0;
        if (!ended) Sleep(10);
    }
    DWORD code = 0;
    const bool known = ended && GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    if (!known) return {0, DosError::GeneralFailure};
    return {static_cast<int>(code), DosError::None};
}

}  // namespace host

namespace backend {

void WriteStandard(StandardStream stream, std::string_view bytes) {
    WriteAll(GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), bytes);
}

// A console program's line end on this system.
std::string_view StandardLineEnd() { return "\r\n"; }

}  // namespace backend

// A console shows colours once it takes ANSI sequences, which it is asked to do here.
StdoutTerminal StdoutTerminalOf() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    DWORD mode = 0;
    if (!GetConsoleMode(out, &mode) || !GetConsoleScreenBufferInfo(out, &info)) return {};
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const bool colours = SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    return {columns > 0 ? columns : 80, colours};
}


}  // namespace platform
