#include "installer/setup_check.h"

#include <algorithm>
#include <string_view>

#include "common/board_files.h"
#include "common/field_reader.h"
#include "installer/check_commands.h"
#include "installer/install.h"
#include "installer/installer_state.h"
#include "installer/planet_roster.h"
#include "platform/board_query.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/program_query.h"
#include "support/file_probe.h"
#include "support/file_utils.h"
#include "support/io_status.h"
#include "support/text_file.h"

namespace installer {

namespace {

using namespace check;
using platform::DosError;
using support::IsDirectory;
using support::ReadWholeFile;

using common::ListName;
using common::ModuleName;
using common::RosterName;
constexpr char DriveMapHint[] =
    "the installer, the host and the reset need the same VOSK_DRIVE_<letter> settings";

struct Checks {
    std::vector<CheckLine> lines;
    void Pass(std::string text) { lines.push_back({true, std::move(text), {}}); }
    void Fail(std::string text, std::string fix = {}) { lines.push_back({false, std::move(text), std::move(fix)}); }
};

// What a DOS error says about a name, as the end of a sentence that starts with the name.
std::string Reason(DosError e) {
    switch (e) {
        case DosError::FileNotFound:
        case DosError::NoMoreFiles: return "does not exist";
        case DosError::PathNotFound: return "is in a directory that does not exist";
        case DosError::InvalidDrive: return "has a drive letter that maps to no host directory";
        case DosError::AccessDenied: return "is refused to this user (access denied)";
        default: return "cannot be used (DOS error " + std::to_string(platform::Code(e)) + ")";
    }
}

// The same for a program that `name` names: a refusal says whether it is a directory or a
// file without the permission to run it.
std::string RunReason(DosError e, std::string_view name) {
    if (e != DosError::AccessDenied) return Reason(e);
    return IsDirectory(name) ? "cannot be run by this user (it is a directory)"
                             : "cannot be run by this user (no execute permission)";
}

// Keeps the separator, so a file name can follow directly: C:\GATE\RUN.EXE gives C:\GATE\. A path
// without the separator gives an empty string.
std::string DirectoryOf(const std::string& path, char separator) {
    const size_t cut = path.find_last_of(separator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string User() { return platform::CurrentUserName(); }

// The lines of a text file up to a byte 26, each without its carriage return and line feed.
std::vector<std::string> TextLines(std::string bytes) {
    // Byte 26 is the DOS end-of-file mark, and whatever follows it is not text.
    const size_t end = bytes.find('\x1a');
    if (end != std::string::npos) bytes.resize(end);
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line feed adds no empty line, while an empty line in the middle is kept: a, CR LF,
    // CR LF, b gives the three lines a, empty and b. A last line without a line feed counts too.
    while (start < bytes.size()) {
        size_t stop = bytes.find('\n', start);
        if (stop == std::string::npos) stop = bytes.size();
        std::string line = bytes.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = stop + 1;
    }
    return lines;
}

std::string SetUpHint() {
    return Cmd() ? "copy VOSKCFG.EXE, VOSKPREP.EXE and VOSKMNT.EXE into the module's directory, beside its"
                   " VOSK.EXE, and run them there"
                 : "set up a module directory with vosk-setup DIR (DIR the board's module directory),"
                   " put the module's VOSK.EXE there and run DIR/VOSKCFG.EXE";
}

// A package's copy run from a module directory (typed without ./, so found on PATH) checks
// its own directory, not the board's: the board's own copy is meant.
bool ChecksPackageCopy(Checks& checks) {
    if (!WorkingDirectoryHoldsOtherCopy()) return false;
    checks.Fail("this is " + platform::ProgramHostPath() + ", found on PATH because VOSKCFG.EXE was typed without"
                " ./; the module directory's own copy is meant, run it as ./VOSKCFG.EXE",
                Cmd() ? std::string(".\\VOSKCFG.EXE --check") : DriveMapSettings() + "./VOSKCFG.EXE --check");
    return true;
}

// The installer finds its directory by cutting its own name's length off its DOS path, so
// that path must exist and end in VOSKCFG.EXE. Returns the module directory, or "".
std::string CheckModuleDir(Checks& checks) {
    const std::string dosPath = platform::ProgramPath();
    if (dosPath.empty()) {
        if (ChecksPackageCopy(checks)) return {};
        checks.Fail("module directory " + DirectoryOf(platform::ProgramHostPath(), '/') +
                    " has no DOS form under the drive map: set VOSK_DRIVE_C (or another letter) to a"
                    " directory above it; " + DriveMapHint);
        return {};
    }
    const std::string ownName = dosPath.substr(dosPath.find_last_of('\\') + 1);
    if (ownName != OwnFileName) {
        checks.Fail("the installer runs as " + ownName + ": rename it " + OwnFileName +
                    ", it finds its directory by the length of that name");
        return {};
    }
    const std::string dir = support::ProgramDir(OwnFileName).str();
    if (platform::IsSystemDirectory(Host(dir))) {
        if (ChecksPackageCopy(checks)) return {};
        checks.Fail("module directory " + dir + OnHost(dir) + " is a system directory, no board's: " +
                    SetUpHint());
        return {};
    }
    checks.Pass("module directory " + dir + OnHost(dir));
    return dir;
}

struct Settings {
    std::string hostDir;  // "" when VOSK.DAT stops the installer
    int planet = 0;
};

// VOSK.DAT as the installer's start-up reads it, through the same text-file layer, each
// step's code taken instead of stopping.
Settings CheckSettings(Checks& checks, const std::string& moduleDir) {
    const std::string name = moduleDir + SettingsFileName;
    const std::string remove = (Cmd() ? "del " : "rm ") + HostWord(name);
    const auto found = support::LookUp(name, platform::attr::Hidden | platform::attr::System);
    if (!found.ok()) {
        checks.Fail(name + OnHost(name) + " is not there: the module is not installed yet: run the installer and"
                    " press I", RunIn(moduleDir, OwnFileName));
        return {};
    }
    if (found.Value().size > MaxSettingsBytes) {
        checks.Fail(name + OnHost(name) + " holds more than " + std::to_string(MaxSettingsBytes) +
                    " bytes, so the installer refuses to start: delete it and install again (press I)",
                    remove + " && " + RunIn(moduleDir, OwnFileName));
        return {};
    }
    support::TextFile file;
    support::AssignText(file, name);
    support::PString hostDir;
    int32_t planet = 0;
    int32_t code = support::FirstIoFailure([&] { support::OpenRead(file); }, [&] { hostDir = support::ReadLine(file); },
                                           [&] { planet = support::ReadInteger(file); });
    const int32_t closed = support::FirstIoFailure([&] { support::CloseText(file); });
    if (code == 0) code = closed;
    if (code == 106) {
        checks.Fail(name + ": line 2 is not a number, the installer stops with runtime error 106 at start; write"
                    " the planet number there, or delete it", remove);
        return {};
    }
    if (code != 0) {
        checks.Fail(name + " cannot be read (code " + std::to_string(code) + "), the installer stops at start; make"
                    " it readable, or delete it", remove);
        return {};
    }
    const int remembered = static_cast<int8_t>(planet & 0xFF);
    checks.Pass(name + " reads cleanly: host directory " + hostDir.str() + ", planet " + std::to_string(remembered));
    return {WithBackslash(hostDir.str()), remembered};
}

// VOSK.DAT written anew by hand with the host directory and planet the operator names.
std::string WriteSettingsCommand(const std::string& moduleDir) {
    const std::string name = HostWord(moduleDir + SettingsFileName);
    if (Cmd()) return "(echo C:\\HOSTDIR\\)> " + name + " & (echo PLANET)>> " + name;
    return "printf '%s\\r\\n%s\\r\\n' 'C:\\HOSTDIR\\' PLANET > " + name;
}

// The two facts of a roster record that later checks use. Planet k is at index k - 1 of the
// vector.
struct Planet {
    std::string name;
    bool deleted = false;
};

// The roster in the host directory: whole records, as many as the installer loads.
bool CheckRoster(Checks& checks, const Settings& settings, const std::string& moduleDir,
                 std::vector<Planet>& planets) {
    const std::string& hostDir = settings.hostDir;
    const DosError dirError = platform::CheckDirectory(WithoutBackslash(hostDir));
    if (dirError != DosError::None) {
        // The host never reads VOSK.DAT, so visits may well work; but the installer would
        // offer this directory and planet, and an install on another host's planet makes a
        // second copy of the module's line.
        checks.Fail("host directory " + hostDir + " " + Reason(dirError) + OnHost(hostDir) + ": VOSK.DAT is stale,"
                    " left from an install on another host directory (or written under another drive map: " +
                    DriveMapHint + "), so the slot lines were not checked. Do not install again, which would"
                    " offer planet " + std::to_string(settings.planet) + " and could add a second copy; write into"
                    " VOSK.DAT the DOS form of the host directory that holds " + RosterName + " (HOSTDIR) and the"
                    " planet the module is installed on (PLANET), then check again",
                    WriteSettingsCommand(moduleDir));
        return false;
    }
    const std::string name = hostDir + RosterName;
    const auto roster = ReadWholeFile(name);
    if (!roster.ok()) {
        checks.Fail(name + " " + Reason(roster.Error()) + OnHost(name) + ": the host directory must be the"
                    " one that holds the host game's roster");
        return false;
    }
    const size_t records = roster.Value().size() / PlanetRecordSize;
    const size_t rest = roster.Value().size() % PlanetRecordSize;
    if (records == 0 || rest != 0) {
        checks.Fail(name + (records == 0 ? " holds no whole planet record" : " ends in an incomplete record") +
                    ", the installer stops with error 100 reading it; let the host game write it again");
        return false;
    }
    for (size_t k = 0; k < records && k < static_cast<size_t>(MaxPlanets); ++k) {
        PlanetRecord record;
        std::copy_n(roster.Value().begin() + static_cast<std::ptrdiff_t>(k * PlanetRecordSize), PlanetRecordSize,
                    record.begin());
        planets.push_back({PlanetName(record).str(), record[DeletedOffset] != 0});
    }
    checks.Pass(name + " reads cleanly: " + std::to_string(records) + " planets");
    return true;
}

// One slot line of the module. A planet whose file holds several such lines yields several of
// these.
struct SlotCommand {
    int planet = 0;
    std::string program;  // the command's program, a DOS path
};

// The module's lines in the planets' slot files, each with the program its command runs.
std::vector<SlotCommand> FindModuleLines(Checks& checks, const std::string& hostDir, size_t planets) {
    std::vector<SlotCommand> found;
    for (size_t k = 1; k <= planets; ++k) {
        const std::string name = hostDir + "MAIL\\IGM" + std::to_string(k) + ".DAT";
        const auto slots = ReadWholeFile(name);
        if (slots.Error() == DosError::FileNotFound || slots.Error() == DosError::PathNotFound) continue;
        if (!slots.ok()) {
            checks.Fail(name + " cannot be read (DOS error " + std::to_string(platform::Code(slots.Error())) +
                        "): the host cannot offer that planet's modules either");
            continue;
        }
        for (const std::string& line : TextLines(slots.Value())) {
            if (!IsModuleLine(line)) continue;
            const size_t bar = line.find('|');
            std::string command = bar == std::string::npos ? std::string() : line.substr(bar + 1);
            command = command.substr(0, command.find(' '));
            found.push_back({static_cast<int>(k), command});
        }
    }
    return found;
}

// The installer's own directory, where an install is run.
std::string OwnDir() {
    const std::string own = platform::ProgramPath();
    return own.substr(0, own.find_last_of('\\') + 1);
}

// The module's line on one planet leads to a gate the host can run.
bool CheckModuleLine(Checks& checks, const SlotCommand& line, const Planet& planet) {
    const std::string where = "planet " + std::to_string(line.planet) + " (" + planet.name + ")";
    if (planet.deleted) {
        checks.Fail(where + " is deleted, no player can reach the module there: uninstall it and install on"
                    " another planet (press U, then I)", RunIn(OwnDir(), OwnFileName));
    }
    const std::string program = line.program;
    const DosError e = program.empty() ? DosError::FileNotFound : platform::CheckRunnable(program);
    if (e == DosError::None) {
        checks.Pass(where + ": its slot line runs " + program + OnHost(program));
        return true;
    }
    const std::string found = where + ": its slot line runs " + (program.empty() ? "nothing" : program) + ", which " +
                              RunReason(e, program) + OnHost(program) + "; ";
    const std::string reinstall = "uninstall and install again from the module directory (press U, then I)";
    if (e == DosError::AccessDenied && !Cmd() && !IsDirectory(program)) {
        checks.Fail(found + "let the host's user run it" + AsRoot(program), MakeRunnable(program));
    } else if (e == DosError::InvalidDrive) {
        checks.Fail(found + "no VOSK_DRIVE_<letter> maps its drive letter here; if the host runs with such a"
                    " setting, " + DriveMapHint + "; else " + reinstall, RunIn(OwnDir(), OwnFileName));
    } else if (e == DosError::PathNotFound) {
        checks.Fail(found + "if the host runs with another VOSK_DRIVE_<letter> map, " + DriveMapHint + "; else " +
                    reinstall, RunIn(OwnDir(), OwnFileName));
    } else {
        checks.Fail(found + reinstall, RunIn(OwnDir(), OwnFileName));
    }
    return false;
}

// Root may write what the board's own user may not, so a check run as root on a board that
// another user runs cannot tell what that user's gate and reset will meet.
void CheckUser(Checks& checks, const std::string& moduleDir, const std::string& gateDir) {
    const std::string list = gateDir + ListName;
    const std::string owned =
        support::LookUp(list, platform::attr::Hidden | platform::attr::System).ok() ? list : WithoutBackslash(gateDir);
    const std::string owner = platform::OtherOwnerName(owned);
    if (platform::RunsAsAdministrator() && !owner.empty()) {
        checks.Fail("this check runs as " + User() + ", but the board belongs to " + owner + " (the owner of " +
                    owned + OnHost(owned) + "), and " + User() + " may write what " + owner + "'s gate and reset"
                    " may not: run the check as " + owner,
                    "(cd " + HostWord(moduleDir) + " && " + DriveMapSettings() + "runuser -u " + Quoted(owner) +
                    " -- ./" + OwnFileName + " --check)");
        return;
    }
    checks.Pass("checked as " + User() + (owner.empty() ? ", the owner of " + owned : std::string()));
}

// A module directory on a read-only file system: the gate and the reset fail at once with
// error 70 (write-protected, in the DOS table), and the host cannot write the drop file.
bool CheckWritableMount(Checks& checks, const std::string& gateDir) {
    const std::string mount = platform::ReadOnlyMountOf(WithoutBackslash(gateDir));
    if (mount.empty()) return true;
    checks.Fail(gateDir + OnHost(gateDir) + " lies on a read-only file system (mounted at " + mount + "), so every"
                " gate and every reset fails at once with error 70 and the host cannot write INFO.<node> there:"
                " mount it read-write" + (Cmd() ? std::string() : ", as root"),
                Cmd() ? "" : "mount -o remount,rw " + Quoted(mount));
    return false;
}

// The played-today list where the host starts the gate: the gate opens it by its bare
// name in its current directory, and the reset finds it among ordinary files only.
void CheckList(Checks& checks, const std::string& gateDir, bool writable) {
    const std::string name = gateDir + ListName;
    const std::string first = Cmd() ? "cd /d " + HostWord(gateDir) + " && type nul > " + ListName + " && VOSKMNT.EXE"
                                    : "printf '\\r\\n' > " + HostWord(name) + " && " + RunIn(gateDir, "VOSKMNT.EXE");
    const auto found = support::LookUp(name, 0);
    if (!found.ok()) {
        const auto special = support::LookUp(name, platform::attr::Hidden | platform::attr::System);
        if (special.ok()) {
            checks.Fail(name + OnHost(name) + " is hidden or system, so the daily reset does not find it: clear the"
                        " attribute", Cmd() ? "attrib -h -s " + HostWord(name) : "setfattr -x user.DOSATTRIB " +
                                                                                     HostWord(name));
        } else if (IsDirectory(name)) {
            checks.Fail(name + OnHost(name) + " is a directory, which the gate and the reset refuse (error 75):"
                        " remove it (rmdir takes only an empty one; move one that holds files) and make the first"
                        " list in its place", "rmdir " + HostWord(name) + " && " + first);
        } else {
            checks.Fail(name + OnHost(name) + " " + Reason(found.Error()) + ", the gate fails with error 53 there: the"
                        " host starts the gate in that directory, make the first list there", first);
        }
        return;
    }
    if (platform::IsLink(name)) {
        checks.Fail(name + OnHost(name) + " is a link, which the gate and the reset refuse (error 75): put the"
                    " list itself in its place", Cmd() ? "" : "cp --remove-destination \"$(readlink -f " +
                    HostWord(name) + ")\" " + HostWord(name));
        return;
    }
    if (!writable) {
        checks.Pass(name + " exists");
        return;
    }
    if (const DosError e = support::TryOpenForWriting(name); e != DosError::None) {
        checks.Fail(name + OnHost(name) + " is not writable by " + User() + " (DOS error " +
                        std::to_string(platform::Code(e)) + "), the gate fails with error 75 there" + AsRoot(name),
                    MakeWritable(name, false));
        return;
    }
    checks.Pass(name + " exists and is writable");
}

// The lock every gate and reset takes: a lock file this user cannot open for writing stops
// them all. A missing one is made by the first of them (the directory check covers that).
void CheckLock(Checks& checks, const std::string& gateDir) {
    const std::string name = gateDir + std::string(platform::LockFileName);
    const std::string fails = ", so every gate fails with error 75 at pgm-ctr: 4 and every reset at pgm-ctr: 3";
    const std::string remove = (Cmd() ? "del " : "rm ") + HostWord(name);
    if (platform::IsLink(name)) {
        checks.Fail(name + OnHost(name) + " is a link, which the programs refuse as their lock file" + fails +
                    ": remove it (the next program makes it anew)", remove);
        return;
    }
    if (IsDirectory(name)) {
        checks.Fail(name + OnHost(name) + " is a directory" + fails + ": remove it (the next program makes the"
                    " lock file)", "rmdir " + HostWord(name));
        return;
    }
    if (!support::LookUp(name, platform::attr::Hidden | platform::attr::System).ok()) {
        checks.Pass(name + " is made by the first gate or reset (the programs' lock)");
        return;
    }
    if (const DosError e = support::TryOpenForWriting(name); e != DosError::None) {
        checks.Fail(name + OnHost(name) + " cannot be opened for writing by " + User() + " (DOS error " +
                        std::to_string(platform::Code(e)) + ")" + fails + AsRoot(name),
                    MakeWritable(name, false));
        return;
    }
    checks.Pass(name + " can be opened for writing (the programs' lock)");
}

// The whole list read with the gate's field rules, as a gate reads it for a player who is
// not on it yet: a list that breaks off before its end turns every new player away.
void CheckListReads(Checks& checks, const std::string& gateDir) {
    const std::string name = gateDir + ListName;
    const auto bytes = ReadWholeFile(name);
    if (!bytes.ok()) return;  // CheckList has named what is wrong with it
    common::FieldReader reader{std::string_view(bytes.Value())};
    size_t entries = 0;
    while (!common::AtEndOfData(reader)) {
        if (common::SkipField(reader) != common::FieldOutcome::Read) {
            checks.Fail(name + OnHost(name) + " breaks off after " + std::to_string(entries) +
                        " entries (its end holds blanks or an unfinished line), so every gate fails with"
                        " error 62: write it anew with the daily reset", RunIn(gateDir, "VOSKMNT.EXE"));
            return;
        }
        ++entries;
    }
    checks.Pass(name + " reads to its end: " + std::to_string(entries) + " entries");
}

// The host writes the drop file where it starts the gate, and the reset writes its new
// list beside the old one, so files must be creatable there.
void CheckListDirectory(Checks& checks, const std::string& gateDir) {
    const DosError e = platform::CheckCanCreateFiles(WithoutBackslash(gateDir));
    const std::string dir = WithoutBackslash(gateDir);
    if (e == DosError::None) {
        checks.Pass(gateDir + " lets " + User() + " create files (the drop file, the reset's new list)");
    } else if (e == DosError::AccessDenied) {
        checks.Fail(gateDir + OnHost(gateDir) + " does not let " + User() + " create files, so the host cannot"
                    " write the drop file INFO.<node> there (every visit fails) and every daily reset fails with"
                    " error 75 (run the check as the user that runs the host, the gate and the reset)" + AsRoot(dir),
                    MakeWritable(dir, true));
    } else {
        checks.Fail(gateDir + " " + Reason(e) + OnHost(gateDir) + ": " + DriveMapHint);
    }
}

// The module, found as the interpreter finds the gate's bare VOSK.EXE: in the directory
// the gate starts in, then on the search path.
void CheckModule(Checks& checks, const std::string& gateDir) {
    const std::string name = gateDir + ModuleName;
    const DosError e = platform::CheckRunnable(name);
    if (e == DosError::None) {
        checks.Pass(std::string(ModuleName) + " is in " + gateDir + OnHost(gateDir));
        return;
    }
    if (e == DosError::AccessDenied && !IsDirectory(name)) {
        checks.Fail(name + OnHost(name) + " is there but cannot be run by " + User() + " (no execute permission),"
                    " so every admitted player's visit fails after the gate recorded the player: let every user"
                    " run it" + AsRoot(name), MakeRunnable(name));
        return;
    }
    const std::string onPath = platform::FindOnSearchPath(ModuleName);
    if (!onPath.empty()) {
        checks.Pass(std::string(ModuleName) + " is on PATH: " + onPath);
        return;
    }
    checks.Fail(std::string(ModuleName) + " is neither in " + Host(gateDir) + " nor on PATH (as this user runs it),"
                " so every admitted player's visit fails after the gate recorded the player: put the module's " +
                ModuleName + " in " + Host(gateDir));
}

// The interpreter the gate starts the module through, found as the gate finds it.
void CheckComspec(Checks& checks) {
    constexpr std::string_view Prefix = "COMSPEC=";
    const std::string fix = Cmd() ? "set COMSPEC to the path of cmd.exe in the host's environment"
                                  : "set COMSPEC to the DOS path of the board's command interpreter in the host's"
                                    " environment";
    for (const std::string& entry : platform::Environment()) {
        if (!entry.starts_with(Prefix)) continue;
        const size_t start = entry.find_first_not_of(' ', Prefix.size());
        const std::string value = start == std::string::npos ? std::string() : entry.substr(start);
        const DosError e = value.empty() ? DosError::FileNotFound : platform::CheckRunnable(value);
        if (e == DosError::None) {
            checks.Pass("COMSPEC " + value + OnHost(value) + " can be run");
        } else {
            const std::string tried = value.empty() ? "" : platform::HostPathOf(value);
            checks.Fail("COMSPEC " + (value.empty() ? std::string("is empty") : value + " " + RunReason(e, value)) +
                        (tried.empty() ? "" : " (looked for " + tried + ")") +
                        ", so every admitted player's visit fails after the gate recorded the player: " + fix);
        }
        return;
    }
    checks.Fail("COMSPEC is not set, so every admitted player's visit fails with error 5: " + fix);
}

// The directories the host starts the gate in: those of the installed slot lines' gates,
// or the module directory while no line leads to one.
std::vector<std::string> CheckInstall(Checks& checks, const std::string& moduleDir) {
    std::vector<std::string> gateDirs = {moduleDir};
    const Settings settings = CheckSettings(checks, moduleDir);
    std::vector<Planet> planets;
    if (settings.hostDir.empty() || !CheckRoster(checks, settings, moduleDir, planets)) return gateDirs;
    const std::vector<SlotCommand> lines = FindModuleLines(checks, settings.hostDir, planets.size());
    if (lines.empty()) {
        checks.Fail("the module is installed on no planet of " + settings.hostDir + OnHost(settings.hostDir) +
                    ": run the installer and press I", RunIn(moduleDir, OwnFileName));
        return gateDirs;
    }
    gateDirs.clear();
    for (const SlotCommand& line : lines) {
        if (!CheckModuleLine(checks, line, planets[static_cast<size_t>(line.planet) - 1])) continue;
        const std::string dir = DirectoryOf(line.program, '\\');
        if (std::find(gateDirs.begin(), gateDirs.end(), dir) == gateDirs.end()) gateDirs.push_back(dir);
    }
    return gateDirs;
}

}  // namespace

std::vector<CheckLine> CheckSetup() {
    Checks checks;
    const std::string moduleDir = CheckModuleDir(checks);
    const std::vector<std::string> gateDirs = moduleDir.empty() ? std::vector<std::string>() : CheckInstall(checks, moduleDir);
    if (!gateDirs.empty()) CheckUser(checks, moduleDir, gateDirs.front());
    for (const std::string& dir : gateDirs) {
        const bool writable = CheckWritableMount(checks, dir);
        CheckList(checks, dir, writable);
        CheckListReads(checks, dir);
        if (writable) {
            CheckLock(checks, dir);
            CheckListDirectory(checks, dir);
        }
        CheckModule(checks, dir);
    }
    CheckComspec(checks);
    return checks.lines;
}

}  // namespace installer
