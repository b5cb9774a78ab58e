#pragma once
// A board for whole-program tests of the installer: a module directory holding a copy of
// VOSKCFG.EXE (it finds its own directory from its path) beside the module (its stand-in),
// and a host directory made by the host stand-in, both in a fresh temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_files.h"
#include "tests/harness/harness.h"

namespace installer_test {

namespace fs = std::filesystem;

// The title of the module's line in a slot file.
inline const std::string Title = "`1V`9o`1s`9k`4's Grudge";

// The DOS form of a host path under the default drive mapping (C: is /); a Windows path is
// its own DOS form.
inline std::string DosPath(const std::string& hostPath) {
    const bool hasDrive = hostPath.size() > 1 && hostPath[1] == ':';
    std::string dos = hasDrive ? hostPath : "C:" + hostPath;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    std::transform(dos.begin(), dos.end(), dos.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    return dos;
}

inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

struct Board {
    harness::TempDir temp;
    std::string module = temp / "VOSK";
    std::string host = temp / "HOST";

    Board() {
        fs::create_directory(module);
        fs::copy_file(harness::Program("VOSKCFG.EXE"), module + "/VOSKCFG.EXE");
        fs::copy_file(harness::StandIn("VOSK.EXE"), module + "/VOSK.EXE");
    }

    // Runs the host stand-in's make with these options.
    void MakeHost(std::vector<std::string> options) {
        options.insert(options.begin(), {"make", host});
        harness::RunOptions run;
        run.args = options;
        harness::RunResult made = harness::Run(harness::StandIn("ZHOST.EXE"), run);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    std::string ModuleDos() const { return DosPath(module) + "\\"; }
    std::string HostDos() const { return DosPath(host) + "\\"; }
    // The module's line as the installer writes it for this board.
    std::string ModuleLine() const { return Title + "|" + ModuleDos() + "VOSKPREP.EXE *"; }
    // What the operator types at the host directory prompt to name this board's host.
    std::string HostAnswer() const { return DosPath(host) + "<Enter>"; }

    std::string SlotPath(int planet, const char* extension = ".DAT") const {
        return host + "/MAIL/IGM" + std::to_string(planet) + extension;
    }
    std::string Slot(int planet) const { return harness::ReadFile(SlotPath(planet)); }
    void WriteSlot(int planet, const std::string& bytes) const {
        fs::create_directories(host + "/MAIL");
        harness::WriteFile(SlotPath(planet), bytes);
    }
    std::string Settings() const { return harness::ReadFile(module + "/VOSK.DAT"); }

    // Runs the installer from the module directory with the keys typed.
    harness::RunResult Run(const std::string& keys,
                           std::vector<std::pair<std::string, std::string>> env = {{"VOSK_TEST_CLOCK",
                                                                                     "2024-06-21 15:07:00.00"}}) {
        harness::RunOptions options;
        options.dir = module;
        options.keyScript = keys;
        options.env = env;
        return harness::Run(module + "/VOSKCFG.EXE", options);
    }
};

// Row numbers (1-25) of the screen rows that hold `text`.
inline std::vector<int> RowsWith(const harness::Screen& screen, const std::string& text) {
    std::vector<int> rows;
    for (int row = 1; row <= 25; ++row)
        if (screen.row(row).find(text) != std::string::npos) rows.push_back(row);
    return rows;
}

// The screen's rows from the first to the last that is not blank, without trailing blanks.
inline std::vector<std::string> ScreenText(const harness::Screen& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(screen.text(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The screen's last row that is not blank, without trailing blanks. A screen with none (a run
// that timed out leaves no capture) fails the test, and the row is then empty.
inline std::string LastRow(const harness::Screen& screen) {
    const std::vector<std::string> rows = ScreenText(screen);
    if (rows.empty()) {
        ADD_FAILURE() << (screen.present ? "the screen is blank" : "no screen was captured (did the run time out?)");
        return {};
    }
    return rows.back();
}

// Another node holding the roster open for writing (sharing it with readers and writers)
// from another process: from `startMs` on, for `holdMs`.
class RosterWriter {
public:
    RosterWriter(const std::string& hostPath, int startMs, int holdMs)
        : starter([this, hostPath, startMs, holdMs] {
              std::this_thread::sleep_for(std::chrono::milliseconds(startMs));
              harness::HeldFile holder(DosPath(hostPath), platform::openmode::ReadWrite | platform::openmode::DenyNone);
              state = holder.held() ? Held : Refused;
              std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
          }) {}
    // Waits until the other process holds the file; false when its open failed.
    bool WaitHeld() {
        while (state == Waiting) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return state == Held;
    }
    ~RosterWriter() { starter.join(); }

private:
    enum State { Waiting, Held, Refused };
    std::atomic<State> state{Waiting};
    std::thread starter;
};

}  // namespace installer_test
