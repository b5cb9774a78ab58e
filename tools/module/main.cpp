// Stand-in for the module VOSK.EXE: appends "VOSK.EXE <tail>\t<working directory>" to
// VOSKRUN.LOG in its working directory, says on standard output what it was started with,
// and ends with exit code 0. VOSK_MODULE_SLEEP_MS makes it stay a while first (benchmarks).
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

// The C runtime on Windows opens files as text unless told otherwise: the log's bytes are
// the same everywhere.
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

std::string JoinedTail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

void SleepIfAsked() {
    const char* ms = std::getenv("VOSK_MODULE_SLEEP_MS");
    if (ms == nullptr) return;
    const long value = std::strtol(ms, nullptr, 10);
    timespec pause{value / 1000, (value % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

#ifdef _WIN32
// The C runtime's O_APPEND seeks to the end and then writes, which two programs can do at
// once, and under Wine even an open for appending only is no single step. So the modules
// of one machine take turns through a named mutex, and an open refused while another
// module creates the log is tried again.
void AppendLine(const std::string& line) {
    HANDLE turn = CreateMutexW(nullptr, FALSE, L"Local\\VoskModuleStandInLog");
    if (turn != nullptr) WaitForSingleObject(turn, 10000);
    HANDLE log = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && log == INVALID_HANDLE_VALUE; ++attempt) {
        log = CreateFileW(L"VOSKRUN.LOG", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log == INVALID_HANDLE_VALUE) Sleep(10);
    }
    if (log != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) std::perror("VOSKRUN.LOG");
        CloseHandle(log);
    } else {
        std::perror("VOSKRUN.LOG");
    }
    if (turn != nullptr) {
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
}
#else
void AppendLine(const std::string& line) {
    const int log = open("VOSKRUN.LOG", O_WRONLY | O_CREAT | O_APPEND | O_BINARY, 0644);
    if (log < 0) return;
    if (write(log, line.data(), line.size()) < 0) std::perror("VOSKRUN.LOG");
    close(log);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The C runtime on Windows writes "\n" as "\r\n" on a text stream: the same bytes everywhere.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::string tail = JoinedTail(argc, argv);
    char cwd[4096] = "?";
    if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '?';
    // One write to an O_APPEND file, so modules started at once never mix their lines.
    const std::string line = "VOSK.EXE " + tail + "\t" + cwd + "\n";
    AppendLine(line);
    std::printf("VOSK.EXE stand-in started with command tail \"%s\" in %s\n", tail.c_str(), cwd);
    SleepIfAsked();
    return 0;
}
