#pragma once
// Whole-program test harness: fresh temporary directories, file bytes, and running a built
// program without a terminal or console (in its own session on POSIX, detached on Windows)
// with a screen capture.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/files.h"
#include "platform/testing/temp_dir.h"

namespace harness {

// A fresh temporary directory, removed with everything in it when the value goes away.
using TempDir = platform::testing::TempDir;

// Whole files (ReadFile is empty when the file is missing; see FileExists).
using platform::testing::FileNames;
using platform::testing::ReadFile;
using platform::testing::WriteFile;
bool FileExists(const std::string& path);
// The lines of a program's output or log, split at each "\n" (a "\r" before it stays).
std::vector<std::string> SplitLines(const std::string& text);
// Sets the hidden/system attributes the way file servers store them (user.DOSATTRIB, "0x2").
bool SetDosAttrib(const std::string& path, uint8_t attributes);
// Clears or sets the owner's write bit (the DOS read-only attribute).
void SetReadOnly(const std::string& path, bool readOnly);

// The build's bin directory as the system names it, and the built program `name` (e.g.
// "VOSKPREP.EXE") in it.
std::string BinDir();
std::string Program(const std::string& name);
// The build's stand-ins directory (tools/: the host, the module, the interpreter, another
// node holding a file), and the stand-in `name` (e.g. "ZHOST.EXE") in it.
std::string StandInDir();
std::string StandIn(const std::string& name);
// The command interpreter the gate is given in COMSPEC: the stand-in on POSIX, the system's
// own on Windows.
std::string Interpreter();
// What separates the directories of PATH.
char PathSeparator();
// What ends a line that a program writes to standard error ("\n", or "\r\n" on Windows).
std::string StandardErrorLineEnd();
// Whether the system finds environment variables regardless of the case of their names.
bool EnvironmentNamesIgnoreCase();
// What differs between the systems' file models: drive letters mapped by VOSK_DRIVE_ (POSIX;
// Windows has drives of its own and refuses the map), execute bits, and replacing a file
// that another program holds open.
bool DriveMapInUse();
bool FilesHaveExecuteBits();
bool OpenFilesCanBeReplaced();
bool SymbolicLinksCanBeMade();  // Wine makes none

// The text screen as the platform layer writes it when a program ends.
struct Screen {
    bool present = false;
    std::vector<std::string> rows;  // 25 rows of 80 CP437 bytes
    int cursorColumn = 0;
    int cursorRow = 0;
    std::string cursorShape;
    std::vector<std::vector<uint8_t>> attributes;  // [row-1][column-1]

    std::string row(int n) const;           // row n (1-25), all 80 bytes
    std::string text(int n) const;          // row n without trailing blanks
    uint8_t attr(int column, int row) const;
    bool blank() const;                     // every row only blanks
};
Screen ParseScreen(const std::string& capture);

struct RunOptions {
    std::string dir;                         // working directory; empty: the test's own
    std::vector<std::string> args;           // argv[1..]
    std::vector<std::pair<std::string, std::string>> env;  // added or replaced
    std::vector<std::string> unsetEnv;       // names taken out of the inherited environment
    std::optional<std::string> keyScript;    // contents of the key script
    std::optional<uint64_t> fileSizeLimit;   // RLIMIT_FSIZE in bytes
    bool ignoreSigxfsz = false;
    // Long enough for a program under Wine on a loaded two-core machine; a run that hangs
    // still ends, and says so (timedOut).
    int timeoutMs = 60000;
};

struct RunResult {
    int exitCode = -1;     // -1 when killed by a signal or timed out
    int signal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
    Screen screen;
};

// A started program; Wait collects it. Several may run at once.
struct Running {
    int pid = -1;
    void* process = nullptr;  // on Windows, the process's and its first thread's handles
    void* thread = nullptr;
    std::string workDir;  // private: capture, key script, output files
    int64_t deadlineMs = 0;  // steady clock
};
Running Start(const std::string& program, const RunOptions& options);
// Starts every program of the list, holds each one back just before it begins, and lets
// them all go at the same moment.
std::vector<Running> StartTogether(const std::string& program, const std::vector<RunOptions>& runs);
RunResult Wait(Running& running);
// Ends a started program at once (as a power cut would) and collects it.
RunResult Stop(Running& running);
RunResult Run(const std::string& program, const RunOptions& options);

// Another program holding a file open with a DOS open mode (HOLDFILE.EXE), or holding the
// programs' exclusive lock `number` of the name's directory, until Release (which ends it at once, as a power cut
// would) or the end of the value.
class HeldFile {
public:
    HeldFile(const std::string& dosName, uint8_t mode);
    struct Lock {
        uint16_t number = 0;
    };
    HeldFile(const std::string& dosName, Lock);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // Waits until the holder has opened the file; false when its open failed.
    bool held();
    void Release();

private:
    void Hold(const std::string& dosName, const std::string& how);
    Running holder;
    bool released = false;
};

}  // namespace harness
