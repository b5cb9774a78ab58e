// The installer at a real terminal: VOSKCFG.EXE in tmux at 80x25, a whole install and
// uninstall typed key by key, the pane read with its colours and the raw bytes checked for
// the cursor shapes.
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "tests/installer_fixture.h"

namespace installer_test {
namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class Terminal {
public:
    explicit Terminal(const std::string& name) : server_("tmux -L " + name + " -f /dev/null ") {}
    ~Terminal() { Run("kill-server"); }

    static bool Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

    std::string Run(const std::string& arguments) const {
        std::string output;
        FILE* pipe = popen((server_ + arguments + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return output;
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
        return output;
    }
    // One key per call, as a person types: a tmux key name, or literal text with `literal`.
    void Key(const std::string& key, bool literal = false) const {
        Run("send-keys -t t " + std::string(literal ? "-l " : "") + Quote(key));
    }
    void Type(const std::string& text) const {
        for (char c : text) Key(std::string(1, c), true);
    }
    std::string Pane(bool colours = false) const { return Run(std::string("capture-pane -t t -p") + (colours ? " -e" : "")); }
    // Waits until the pane shows `text`; false after about five seconds.
    bool WaitFor(const std::string& text) const {
        for (int i = 0; i < 500; ++i) {
            if (Pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::string server_;
};

std::string PaneRow(const std::string& pane, const std::string& holding) {
    std::size_t at = pane.find(holding);
    if (at == std::string::npos) return "";
    std::size_t start = pane.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return pane.substr(start, pane.find('\n', at) - start);
}

TEST(Terminal, InstallAndUninstallTypedAtTheKeyboard) {
    if (!Terminal::Available()) GTEST_SKIP() << "tmux is not installed";
    Board board;
    board.MakeHost({"--planets", "Alpha,Beta,Gamma", "--mail"});
    const std::string go = board.temp / "go", raw = board.temp / "raw";
    Terminal terminal("vosk-installer-" + std::to_string(getpid()));
    // The installer starts once the raw bytes are being recorded.
    terminal.Run("new-session -d -x 80 -y 25 -s t " +
                 Quote("cd " + Quote(board.module) + " && while [ ! -e " + Quote(go) +
                       " ]; do sleep 0.02; done; exec ./VOSKCFG.EXE"));
    terminal.Run("set-option -t t remain-on-exit on");
    terminal.Run("pipe-pane -t t -o " + Quote("cat >> " + Quote(raw)));
    harness::WriteFile(go, "");
    ASSERT_TRUE(terminal.WaitFor("Yes master? [I] :"));

    std::string colours = terminal.Pane(true);
    // The title on a blue bar, the menu letters light cyan between light blue brackets.
    EXPECT_NE(PaneRow(colours, "Installer & Such").find("\x1b[44m"), std::string::npos);
    EXPECT_NE(colours.find("\x1b[94m(\x1b[96mI\x1b[94m)install"), std::string::npos);

    terminal.Key("i", true);
    ASSERT_TRUE(terminal.WaitFor("Directory : " + board.ModuleDos()));
    // A slip and its mending: an extra first letter and a stray last one.
    terminal.Type("C" + DosPath(board.host) + "X");
    terminal.Key("BSpace");
    terminal.Key("Home");
    terminal.Key("DC");
    terminal.Key("IC");  // overwrite mode: block cursor
    ASSERT_TRUE(terminal.WaitFor("Directory : " + DosPath(board.host) + "\n"));
    terminal.Key("IC");  // back to insert mode
    terminal.Key("End");
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("Install to planet #2?  (Beta)"));
    EXPECT_NE(terminal.Pane().find("  ** DIR IS GOOD **"), std::string::npos);

    terminal.Key("d", true);
    ASSERT_TRUE(terminal.WaitFor("Which planet # my friend? (1 to 3, 0 to abort) : 2"));
    terminal.Key("3", true);
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("Install to planet #3?  (Gamma)"));
    terminal.Key("y", true);
    ASSERT_TRUE(terminal.WaitFor("You should see a new option."));
    EXPECT_EQ(board.Slot(3), board.ModuleLine() + "\r\n");
    terminal.Key("Space");

    ASSERT_TRUE(terminal.WaitFor("Yes master?"));
    terminal.Key("u", true);
    ASSERT_TRUE(terminal.WaitFor("Directory : " + board.HostDos()));
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("(1 to 3, 0 to abort) : 3"));
    EXPECT_NE(terminal.Pane().find("the last planet installed on.  (Gamma)"), std::string::npos);
    terminal.Key("Enter");
    ASSERT_TRUE(terminal.WaitFor("** Found a copy and removed it **"));
    EXPECT_FALSE(harness::FileExists(board.SlotPath(3)));
    terminal.Key("Space");
    ASSERT_TRUE(terminal.WaitFor("Yes master?"));
    terminal.Key("q", true);
    ASSERT_TRUE(terminal.WaitFor("Buh-bye."));
    EXPECT_EQ(board.Settings(), Lines({board.HostDos(), "3"}));

    // Insert mode edits with the underline cursor, overwrite mode with the block; the
    // editors leave it hidden, and the farewell shows the underline again.
    std::string bytes = harness::ReadFile(raw);
    std::regex shape("\x1b\\[\\?25[lh]|\x1b\\[[24] q");
    std::string shapes;
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), shape), end; it != end; ++it) {
        std::string s = it->str();
        shapes += s == "\x1b[?25l" ? "hide " : s == "\x1b[?25h" ? "show " : s == "\x1b[2 q" ? "block " : "line ";
    }
    EXPECT_NE(shapes.find("show line show block show line hide "), std::string::npos) << shapes;
    std::size_t lastHide = shapes.rfind("hide ");
    ASSERT_NE(lastHide, std::string::npos);
    EXPECT_EQ(shapes.substr(lastHide + 5, 10), "show line ") << shapes;
}

}  // namespace
}  // namespace installer_test
