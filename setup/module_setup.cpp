/*
 * Puts the programs that lie beside vosk-setup into a board's module directory, in steps that stop
 * at the first failure with a message on stderr and the exit code for it. SetUpModuleDirectory
 * runs them in a fixed order: both directories are opened and judged, the target is locked,
 * leftovers go, the entries to be replaced are checked, and then the programs are placed one by
 * one. The target is flushed before success is reported. The two HostDirectory objects are opened
 * once and passed to each later step.
 */
#include "setup/module_setup.h"

#include <random>
#include <string>
#include <vector>

#include "common/board_files.h"
#include "platform/board_query.h"
#include "platform/process.h"
#include "platform/program_copy.h"
#include "setup/setup_names.h"

namespace setup {

namespace {

using platform::HostDirectory;
using platform::HostStatus;

// Tries this many work names before giving up on a directory full of taken ones.
constexpr int NameTries = 100;
// Text for messages alone, in another order than Programs, which drives the copying. A program
// added to that array has to be added here by hand.
constexpr std::string_view ProgramList = "VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE";

// This one answer settles the path separator, the quoting style and the form of the command shown
// at the end, so that the three agree.
bool Cmd() { return platform::HostShell() == platform::OperatorShell::Cmd; }

std::string Shown(std::string_view path) { return Quoted(path, Cmd()); }

void Say(const std::string& line) { platform::WriteStdout("vosk-setup: " + line + "\n"); }

// Returns the exit code, so that a step can print its reason and stop in one statement: return
// Refuse(...).
int Refuse(const std::string& line) {
    platform::WriteStderr("vosk-setup: " + line + "\n");
    return Refused;
}

// A plain function, because WorkName takes a function pointer and not a callable object. The
// device is static, so one serves all draws of a run.
unsigned Draw() {
    static std::random_device device;
    return device();
}

// Adds a separator only where the path lacks one: "/" gives "/VOSKCFG.EXE" and "/srv/VOSK" gives
// "/srv/VOSK/VOSKCFG.EXE". The result is not quoted; it goes into messages, not into a command.
std::string Join(const HostDirectory& dir, std::string_view name) {
    const std::string& path = dir.Path();
    const char separator = Cmd() ? '\\' : '/';
    return path.ends_with(separator) ? path + std::string(name) : path + separator + std::string(name);
}

// The programs vosk-setup copies lie beside it.
int OpenSource(HostDirectory& source) {
    if (HostStatus s = platform::OpenProgramDirectory(source); !s.ok()) return Refuse(s.reason);
    for (std::string_view program : Programs)
        if (source.Kind(program) == platform::EntryKind::Missing) return Refuse(Join(source, program) + " is missing");
    return SetUp;
}

// Opens the target and turns down directories that must not receive the programs. On SetUp, `dir`
// is open and ready to be locked.
int OpenTarget(std::string_view directory, const HostDirectory& source, HostDirectory& dir) {
    const std::string system = " is a system directory, no board's module directory";
    const HostStatus opened = HostDirectory::Open(directory, true, dir);
    // Tested before ok(), because for this kind the reason holds the path itself and needs the
    // rest of the sentence, while other failures bring a complete message.
    if (opened.kind == HostStatus::Kind::SystemDirectory) return Refuse(Shown(opened.reason) + system);
    if (!opened.ok()) return Refuse(opened.reason);
    if (dir.IsSystemDirectory()) return Refuse(Shown(dir.Path()) + system);
    if (dir.SameAs(source)) return Refuse(Shown(dir.Path()) + " is where vosk-setup takes the programs from");
    // A directory owned by the system needs a sign of a board. An empty one passes, since
    // MadeForBoard accepts an empty list, so a directory just made is not refused when root runs
    // the setup. One that holds only "games" is refused.
    if (dir.OwnedBySystem() && !MadeForBoard(dir.Names()))
        return Refuse(Shown(dir.Path()) + " belongs to root and holds files of no board: no module directory (" +
                      "make one for the board, or put its VOSK.EXE there first)");
    return SetUp;
}

// New files of a run that was stopped midway. On Windows an old program set aside stays
// while it still runs; a later run takes it away.
int RemoveLeftovers(const HostDirectory& dir) {
    int removed = 0;
    for (const std::string& name : dir.Names()) {
        if (!IsWorkName(name)) continue;
        const HostStatus s = dir.Remove(name);
        // A file that had to stay is neither an error nor counted, so the message below names only
        // what really went.
        if (s.kind == HostStatus::Kind::Kept) continue;
        if (!s.ok()) return Refuse(s.reason);
        ++removed;
    }
    if (removed > 0)
        Say("removed " + std::to_string(removed) + " file" + (removed == 1 ? "" : "s") +
            " that an earlier run left when it was stopped");
    return SetUp;
}

// Looks at every target name before the first program is placed, so that an odd entry under the
// last name does not leave the first two already replaced. `allThere` means something only when
// SetUp comes back.
int CheckPrograms(const HostDirectory& dir, bool& allThere) {
    allThere = true;
    for (std::string_view program : Programs) {
        const platform::EntryKind kind = dir.Kind(program);
        if (kind == platform::EntryKind::Other)
            return Refuse(Join(dir, program) + " is a link or no ordinary file: nothing was changed");
        // A missing program is no error here: it makes this a first setup instead of a refresh,
        // and the loop goes on to check the remaining names.
        allThere = allThere && kind == platform::EntryKind::OrdinaryFile;
    }
    return SetUp;
}

// Puts one program in place under fresh work names, trying again only when a name was taken.
// `done` holds the programs placed before this one and decides what a refusal says about the state
// of the directory.
int Place(const HostDirectory& dir, const HostDirectory& source, std::string_view program,
          const std::vector<std::string>& done) {
    const std::string unchanged =
        done.empty() ? "; nothing was changed" : "; the programs placed before it stay: run vosk-setup again";
    for (int attempt = 0; attempt < NameTries; ++attempt) {
        bool replaced = false;
        // Both names are drawn anew for each attempt, one for the new copy and one for the old
        // program set aside, so a clash of either is got over by the next round.
        const HostStatus s = dir.PlaceProgram(source, program, WorkName(program, Draw), WorkName(program, Draw), replaced);
        if (s.kind == HostStatus::Kind::NameTaken) continue;
        if (!s.ok()) return Refuse(s.reason + unchanged);
        return SetUp;
    }
    return Refuse(Join(dir, program) + ": no free name for its new copy" + unchanged);
}

// A refresh ends without the install hint, since all the programs were there before. The hint
// about VOSK.EXE comes in both cases.
void Report(const HostDirectory& dir, bool refreshed) {
    if (refreshed)
        Say(Shown(dir.Path()) + ": refreshed " + std::string(ProgramList));
    else
        Say(Shown(dir.Path()) + " holds " + std::string(ProgramList));
    if (dir.Kind(common::ModuleName) == platform::EntryKind::Missing)
        Say("put the module's VOSK.EXE there too; VOSKCFG.EXE refuses to run beside none");
    if (refreshed) return;
    // The POSIX form runs in a subshell, so the operator's own shell stays where it was. For cmd,
    // /d changes the drive along with the directory.
    const std::string run =
        Cmd() ? "cd /d " + Shown(dir.Path()) + " && VOSKCFG.EXE" : "(cd " + Shown(dir.Path()) + " && ./VOSKCFG.EXE)";
    Say("then install on a planet: " + run);
}

}  // namespace

int SetUpModuleDirectory(std::string_view directory) {
    HostDirectory source;
    HostDirectory dir;
    // The source comes first because opening the target may create it: with a program missing from
    // the source, no new directory is left behind.
    if (int code = OpenSource(source); code != SetUp) return code;
    if (int code = OpenTarget(directory, source, dir); code != SetUp) return code;
    // The lock comes before the cleaning, because the work names of a run still going look just
    // like leftovers.
    if (HostStatus s = dir.Lock(); !s.ok()) return Refuse(s.reason);
    if (int code = RemoveLeftovers(dir); code != SetUp) return code;
    bool allThere = false;
    if (int code = CheckPrograms(dir, allThere); code != SetUp) return code;
    std::vector<std::string> done;
    for (std::string_view program : Programs) {
        if (int code = Place(dir, source, program, done); code != SetUp) return code;
        done.emplace_back(program);
    }
    // Success is reported only after the flush has gone through; if it fails, the run ends as
    // refused although the programs were placed.
    if (HostStatus s = dir.Flush(); !s.ok()) return Refuse(s.reason);
    Report(dir, allThere);
    return SetUp;
}

}  // namespace setup
