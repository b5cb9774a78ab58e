/*
 * Holds the part of the harness that does not depend on the system: paths of built programs,
 * parsing of a captured text screen, and the steps that runs share. A run goes from PrepareRun,
 * which makes a private directory and sets the deadline, through Start and Wait to CollectOutputs,
 * which reads what the program left there and deletes the directory. The file names used in that
 * directory must match those the system halves hand to the child. HeldFile wraps one such run in
 * an object whose destructor ends it.
 */
#include "tests/harness/harness.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <chrono>

#include "tests/harness/harness_system.h"

namespace harness {
namespace fs = std::filesystem;

std::string BinDir() { return fs::absolute(fs::path(VOSK_BIN_DIR)).make_preferred().string(); }

std::string Program(const std::string& name) { return (fs::path(BinDir()) / name).string(); }

std::string StandInDir() { return fs::absolute(fs::path(VOSK_STANDIN_DIR)).make_preferred().string(); }

std::string StandIn(const std::string& name) { return (fs::path(StandInDir()) / name).string(); }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Screen::row(int n) const {
    if (n < 1 || n > static_cast<int>(rows.size())) return {};
    return rows[n - 1];
}

std::string Screen::text(int n) const {
    std::string r = row(n);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased.
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
}

uint8_t Screen::attr(int column, int row) const {
    if (row < 1 || row > static_cast<int>(attributes.size())) return 0;
    const auto& line = attributes[row - 1];
    if (column < 1 || column > static_cast<int>(line.size())) return 0;
    return line[column - 1];
}

// Also true when there are no rows, as after a run without a capture; present tells the two cases
// apart.
bool Screen::blank() const {
    return std::all_of(rows.begin(), rows.end(),
                       [](const std::string& r) { return r.find_first_not_of(' ') == std::string::npos; });
}

// Rows are read by length, not by line, since a cell may hold any byte.
Screen ParseScreen(const std::string& capture) {
    Screen screen;
    constexpr size_t RowBytes = 81;
    if (capture.size() < 25 * RowBytes) return screen;
    // Each row takes 81 bytes and the last is skipped: row 2 starts at byte 81, the cursor line at
    // 25 * 81 = 2025.
    for (size_t i = 0; i < 25; ++i) screen.rows.push_back(capture.substr(i * RowBytes, 80));
    std::istringstream in(capture.substr(25 * RowBytes));
    std::string line;
    char shape[16] = {};
    if (!std::getline(in, line) ||
        std::sscanf(line.c_str(), "cursor %d %d %15s", &screen.cursorColumn, &screen.cursorRow, shape) != 3) {
        return screen;
    }
    screen.cursorShape = shape;
    while (std::getline(in, line)) {
        std::vector<uint8_t> attrs;
        // Two hex digits make one cell: "071f" gives 0x07 and 0x1f.
        for (size_t i = 0; i + 1 < line.size(); i += 2) {
            attrs.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
        }
        screen.attributes.push_back(attrs);
    }
    // Rows and cursor can be filled in while present stays false, if the attribute lines are not
    // exactly 25.
    screen.present = screen.attributes.size() == 25;
    return screen;
}

void SetReadOnly(const std::string& path, bool readOnly) {
    fs::permissions(path, fs::perms::owner_write, readOnly ? fs::perm_options::remove : fs::perm_options::add);
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Running PrepareRun(const RunOptions& options) {
    Running running;
    running.workDir = MakeTempDir("vosk-run-");
    running.deadlineMs = NowMs() + options.timeoutMs;
    if (options.keyScript) WriteFile((fs::path(running.workDir) / "keys.txt").string(), *options.keyScript);
    return running;
}

void CollectOutputs(Running& running, RunResult& result) {
    const fs::path work(running.workDir);
    result.out = ReadFile((work / "stdout").string());
    result.err = ReadFile((work / "stderr").string());
    const std::string capturePath = (work / "screen.cap").string();
    if (FileExists(capturePath)) result.screen = ParseScreen(ReadFile(capturePath));
    std::error_code ignored;
    fs::remove_all(work, ignored);
    running.pid = -1;
}

RunResult Stop(Running& running) {
    // A deadline of 0 has already passed, so Wait kills a program that is still running and
    // reports it as timedOut.
    running.deadlineMs = 0;
    return Wait(running);
}

HeldFile::HeldFile(const std::string& dosName, uint8_t mode) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", mode);
    Hold(dosName, hex);
}

HeldFile::HeldFile(const std::string& dosName, Lock lock) { Hold(dosName, "lock" + std::to_string(lock.number)); }

void HeldFile::Hold(const std::string& dosName, const std::string& how) {
    RunOptions options;
    options.args = {dosName, how, "120000"};
    options.timeoutMs = 130000;
    holder = Start(StandIn("HOLDFILE.EXE"), options);
}

HeldFile::~HeldFile() { Release(); }

// The holder says "held" once the file is open, or ends with the open's error.
bool HeldFile::held() {
    for (;;) {
        if (ReadFile(holder.workDir + "/stdout").find("held") != std::string::npos) return true;
        // Read again after the end is seen: the holder may have written "held" and ended between
        // the first read and this check.
        if (Finished(holder)) return ReadFile(holder.workDir + "/stdout").find("held") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void HeldFile::Release() {
    if (released) return;
    released = true;
    Stop(holder);
}

RunResult Run(const std::string& program, const RunOptions& options) {
    Running running = Start(program, options);
    return Wait(running);
}

}  // namespace harness
