// The harness's system half on Windows: temporary directories, attributes, and programs run
// by CreateProcessW without a console (as the POSIX half runs them without a terminal).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/testing/win32/start_again.h"
#include "tests/harness/harness.h"
#include "tests/harness/harness_system.h"

namespace harness {

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The inherited environment with the run's changes, as a block of "NAME=value" strings
// (names compared regardless of case, as the system does).
std::wstring BuildEnvironment(const RunOptions& options, const std::string& workDir) {
    std::vector<std::pair<std::string, std::string>> extra = options.env;
    extra.emplace_back("VOSK_SCREEN_CAPTURE", workDir + "\\screen.cap");
    extra.emplace_back("VOSK_START_RETRY_LOG", workDir + "\\start-retries.txt");
    if (options.keyScript) extra.emplace_back("VOSK_KEY_SCRIPT", workDir + "\\keys.txt");
    auto dropped = [&](const std::string& name) {
        const std::string upper = Upper(name);
        for (const std::string& u : options.unsetEnv)
            if (Upper(u) == upper) return true;
        return std::any_of(extra.begin(), extra.end(), [&](const auto& kv) { return Upper(kv.first) == upper; });
    };
    std::wstring block;
    wchar_t* inherited = GetEnvironmentStringsW();
    for (const wchar_t* e = inherited; *e != 0; e += wcslen(e) + 1) {
        const std::wstring entry = e;
        const size_t eq = entry.find(L'=', 1);
        const std::string name(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(std::min(eq, entry.size())));
        if (!dropped(name)) block += entry + L'\0';
    }
    FreeEnvironmentStringsW(inherited);
    for (const auto& [name, value] : extra) block += Wide(name + "=" + value) + L'\0';
    block += L'\0';
    return block;
}

// Each argument quoted as the C runtime reads it back: backslashes doubled only before a quote.
// An empty argument is left out between its blanks, so that the command tail that the
// programs read is the arguments joined by blanks, as on POSIX.
std::wstring Quote(const std::string& arg) {
    if (arg.find_first_of(" \t\"") == std::string::npos) return Wide(arg);
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : Wide(arg)) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

HANDLE InheritableFile(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &sa, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// One start of the child with its standard handles on the run's files: the system's error.
DWORD CreateChild(const std::string& program, std::wstring& line, std::wstring& env, const std::string& workDir,
                  const std::string& dir, DWORD flags, PROCESS_INFORMATION& child) {
    HANDLE in = InheritableFile("NUL", false);
    HANDLE out = InheritableFile(workDir + "\\stdout", true);
    HANDLE err = InheritableFile(workDir + "\\stderr", true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    const std::wstring wideDir = Wide(dir);
    const BOOL started = CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, flags, env.data(),
                                        wideDir.empty() ? nullptr : wideDir.c_str(), &startup, &child);
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    return error;
}

Running StartProcess(const std::string& program, const RunOptions& options, bool suspended) {
    if (options.fileSizeLimit) throw std::runtime_error("a file size limit is a POSIX fixture");
    Running running = PrepareRun(options);

    std::wstring line = Quote(program);
    for (const std::string& a : options.args) line += L" " + Quote(a);
    std::wstring env = BuildEnvironment(options, running.workDir);
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS | (suspended ? CREATE_SUSPENDED : 0);
    PROCESS_INFORMATION child{};
    const BOOL started = vosk_wine::StartAgainWhereWineFailed(program.c_str(), [&] {
        const DWORD e = CreateChild(program, line, env, running.workDir, options.dir, flags, child);
        SetLastError(e);
        return e == ERROR_SUCCESS;
    });
    if (!started) {
        const DWORD error = GetLastError();
        throw std::runtime_error("cannot start " + program + ": system error " + std::to_string(error));
    }
    running.pid = static_cast<int>(child.dwProcessId);
    running.process = child.hProcess;
    running.thread = child.hThread;
    return running;
}

// The starts that the program made again where Wine failed them, said as the tests' own are.
void SayStartsMadeAgain(const std::string& log) {
    if (!FileExists(log)) return;
    const std::string text = ReadFile(log);
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) std::printf("[ WINE-RETRY ] %s\n", text.substr(at, end - at).c_str());
    }
    std::fflush(stdout);
}

}  // namespace

bool SetDosAttrib(const std::string& path, uint8_t attributes) {
    const std::wstring name = Wide(path);
    const DWORD now = GetFileAttributesW(name.c_str());
    if (now == INVALID_FILE_ATTRIBUTES) return false;
    const DWORD kept = now & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    const DWORD wanted = kept | (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    return SetFileAttributesW(name.c_str(), wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool FileExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

Running Start(const std::string& program, const RunOptions& options) { return StartProcess(program, options, false); }

// Each program is made suspended, before its first instruction, and all are resumed together.
// One that cannot be started ends those made before it, which would otherwise wait for ever.
std::vector<Running> StartTogether(const std::string& program, const std::vector<RunOptions>& runs) {
    std::vector<Running> running;
    try {
        for (const RunOptions& options : runs) running.push_back(StartProcess(program, options, true));
    } catch (...) {
        for (Running& r : running) Stop(r);
        throw;
    }
    for (Running& r : running) ResumeThread(static_cast<HANDLE>(r.thread));
    return running;
}

bool Finished(Running& running) { return WaitForSingleObject(static_cast<HANDLE>(running.process), 0) == WAIT_OBJECT_0; }

// The system's interpreter, as the system names it.
std::string Interpreter() {
    const char* comspec = std::getenv("COMSPEC");
    return comspec != nullptr && *comspec != '\0' ? comspec : "C:\\windows\\system32\\cmd.exe";
}

bool EnvironmentNamesIgnoreCase() { return true; }

bool DriveMapInUse() { return false; }
bool FilesHaveExecuteBits() { return false; }
bool OpenFilesCanBeReplaced() { return false; }
bool SymbolicLinksCanBeMade() { return false; }

char PathSeparator() { return ';'; }

std::string StandardErrorLineEnd() { return "\r\n"; }

RunResult Wait(Running& running) {
    RunResult result;
    HANDLE process = static_cast<HANDLE>(running.process);
    const int64_t left = std::max<int64_t>(running.deadlineMs - NowMs(), 0);
    if (WaitForSingleObject(process, static_cast<DWORD>(left)) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
        result.timedOut = true;
    }
    DWORD code = 0;
    if (!result.timedOut && GetExitCodeProcess(process, &code)) result.exitCode = static_cast<int>(code);
    CloseHandle(process);
    CloseHandle(static_cast<HANDLE>(running.thread));
    SayStartsMadeAgain(running.workDir + "\\start-retries.txt");
    CollectOutputs(running, result);
    return result;
}

}  // namespace harness
