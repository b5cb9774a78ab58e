#pragma once
// A real terminal for whole-program tests: a tmux server of its own, one window of a chosen
// size, keys sent one per call as a person types, the pane read as text (with colours on
// request), and the raw bytes the programs wrote recorded.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/harness/harness.h"

namespace tmuxtest {

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class Terminal {
public:
    // Each terminal has a server of its own name: a server just told to end may still be
    // going when the next terminal starts, and must not take its session with it.
    explicit Terminal(const std::string& name)
        : server("tmux -L " + name + "-" + std::to_string(getpid()) + "-" + std::to_string(Made()++) +
                  " -f /dev/null ") {}
    ~Terminal() { Run("kill-server"); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    static bool Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

    std::string Run(const std::string& arguments) const {
        std::string output;
        FILE* pipe = popen((server + arguments + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return output;
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
        return output;
    }
    // Runs the shell command in a window of the given size; it begins once the raw bytes
    // are being recorded to `rawPath`, and the pane stays when it ends.
    void Start(const std::string& command, const std::string& tempDir, int columns = 80, int rows = 25) {
        const std::string go = tempDir + "/go";
        rawPath = tempDir + "/raw";
        Run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -s t " +
            Quote("while [ ! -e " + Quote(go) + " ]; do sleep 0.02; done; " + command));
        Run("set-option -t t remain-on-exit on");
        Run("pipe-pane -t t -o " + Quote("cat >> " + Quote(rawPath)));
        harness::WriteFile(go, "");
    }
    std::string Raw() const { return harness::ReadFile(rawPath); }
    // One key per call: a tmux key name, or literal text with `literal`.
    void Key(const std::string& key, bool literal = false) const {
        Run("send-keys -t t " + std::string(literal ? "-l " : "") + Quote(key));
    }
    void Type(const std::string& text) const {
        for (char c : text) Key(std::string(1, c), true);
    }
    std::string Pane(bool colours = false) const {
        return Run(std::string("capture-pane -t t -p") + (colours ? " -e" : ""));
    }
    // Waits until the pane shows `text`; false after about five seconds.
    bool WaitFor(const std::string& text) const {
        for (int i = 0; i < 500; ++i) {
            if (Pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits until the program in the pane has ended.
    bool WaitForEnd() const {
        for (int i = 0; i < 500; ++i) {
            if (Run("display-message -p -t t '#{pane_dead}'") == "1\n") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    static int& Made() {
        static int made = 0;
        return made;
    }
    std::string server;
    std::string rawPath;
};

// The pane's row that holds `text`, whole; empty when none does.
inline std::string PaneRow(const std::string& pane, const std::string& holding) {
    std::size_t at = pane.find(holding);
    if (at == std::string::npos) return "";
    std::size_t start = pane.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return pane.substr(start, pane.find('\n', at) - start);
}

inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace tmuxtest
