#include "installer/setup_check.h"

#include <algorithm>
#include <string_view>

#include "installer/install.h"
#include "installer/installer_state.h"
#include "installer/planet_roster.h"
#include "gate/field_reader.h"
#include "platform/board_query.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/program_query.h"
#include "support/file_utils.h"
#include "support/io_status.h"
#include "support/text_file.h"

namespace installer {

namespace {

using platform::DosError;

constexpr char ListName[] = "VOSKGRDG.DAT";
constexpr char RosterName[] = "ZENTARI.DAT";
constexpr char ModuleName[] = "VOSK.EXE";
constexpr char DriveMapHint[] =
    "the installer, the host and the reset need the same VOSK_DRIVE_<letter> settings";

struct Checks {
    std::vector<CheckLine> lines;
    void Pass(std::string text) { lines.push_back({true, std::move(text)}); }
    void Fail(std::string text) { lines.push_back({false, std::move(text)}); }
};

// What a DOS error says about a name, as the end of a sentence that starts with the name.
std::string Reason(DosError e) {
    switch (e) {
        case DosError::FileNotFound:
        case DosError::NoMoreFiles: return "does not exist";
        case DosError::PathNotFound: return "is in a directory that does not exist";
        case DosError::InvalidDrive: return "has a drive letter that maps to no host directory";
        case DosError::AccessDenied: return "cannot be run by this user (a directory, or no execute permission)";
        default: return "cannot be used (DOS error " + std::to_string(platform::Code(e)) + ")";
    }
}

std::string WithoutBackslash(std::string dir) {
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    return dir;
}

std::string WithBackslash(std::string dir) {
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

// " (/host/path)" for a DOS name whose drive maps to a host directory, else "".
std::string OnHost(std::string_view dosName) {
    const std::string host = platform::HostPathOf(WithoutBackslash(std::string(dosName)));
    return host.empty() ? "" : " (" + host + ")";
}

// The host path of a DOS name, or the DOS name when no drive maps it.
std::string Host(std::string_view dosName) {
    const std::string host = platform::HostPathOf(WithoutBackslash(std::string(dosName)));
    return host.empty() ? std::string(dosName) : host;
}

bool Cmd() { return platform::HostShell() == platform::OperatorShell::Cmd; }

// A command that runs `program` (and its arguments) in the DOS directory `dir`, as pasted.
std::string RunIn(const std::string& dir, const std::string& program) {
    return Cmd() ? "cd /d " + Host(dir) + " && " + program : "(cd " + Host(dir) + " && ./" + program + ")";
}

// A command that gives this user the right to write the file or directory `dosName`.
std::string MakeWritable(const std::string& dosName, bool directory) {
    const std::string host = Host(dosName);
    if (Cmd()) {
        return directory ? "icacls \"" + host + "\" /grant \"" + platform::CurrentUserName() + "\":(OI)(CI)M"
                         : "attrib -r \"" + host + "\"";
    }
    const std::string bits = directory ? "u+wx" : "u+w";
    if (platform::OwnedByOtherUser(dosName))
        return "as root: chown " + platform::CurrentUserName() + " " + host + " && chmod " + bits + " " + host;
    return "chmod " + bits + " " + host;
}

std::string DirectoryOf(const std::string& path, char separator) {
    const size_t cut = path.find_last_of(separator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The whole file, opened for reading without denying anybody, so that the host's nodes
// are not disturbed while it is read.
platform::DosResult<std::string> ReadWholeFile(std::string_view name) {
    const auto open = platform::DosOpen(name, platform::openmode::Read | platform::openmode::DenyNone);
    if (!open.ok()) return {{}, open.error};
    std::string bytes;
    char chunk[16384];
    DosError error = DosError::None;
    for (;;) {
        const auto got = platform::DosRead(open.Value(), chunk, sizeof chunk);
        if (!got.ok()) error = got.error;
        if (!got.ok() || got.Value() == 0) break;
        bytes.append(chunk, got.Value());
    }
    (void)platform::DosClose(open.Value());  // read only: nothing to flush
    return {bytes, error};
}

// The lines of a text file up to a byte 26, each without its carriage return and line feed.
std::vector<std::string> TextLines(std::string bytes) {
    const size_t end = bytes.find('\x1a');
    if (end != std::string::npos) bytes.resize(end);
    std::vector<std::string> lines;
    size_t start = 0;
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

// The installer finds its directory by cutting its own name's length off its DOS path, so
// that path must exist and end in VOSKCFG.EXE. Returns the module directory, or "".
std::string CheckModuleDir(Checks& checks) {
    const std::string dosPath = platform::ProgramPath();
    if (dosPath.empty()) {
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
        checks.Fail("module directory " + dir + OnHost(dir) + " is a system directory, no board's: " +
                    SetUpHint());
        return {};
    }
    checks.Pass("module directory " + dir + OnHost(dir));
    return dir;
}

// VOSK.DAT as the installer's start-up reads it, through the same text-file layer, each
// step's code taken instead of stopping. Returns the host directory the installer starts
// with, or "" when the file stops the installer.
std::string CheckSettings(Checks& checks, const std::string& moduleDir) {
    const std::string name = moduleDir + SettingsFileName;
    const auto found = platform::DosFindFirst(name, platform::attr::Hidden | platform::attr::System);
    if (!found.ok()) {
        checks.Fail(name + OnHost(name) + " is not there: the module is not installed yet: run " +
                    RunIn(moduleDir, OwnFileName) + " and press I");
        return {};
    }
    if (found.Value().size > MaxSettingsBytes) {
        checks.Fail(name + OnHost(name) + " holds more than " + std::to_string(MaxSettingsBytes) +
                    " bytes, so the installer refuses to start: delete it and install again (" +
                    RunIn(moduleDir, OwnFileName) + ", press I)");
        return {};
    }
    support::TextFile file;
    support::AssignText(file, name);
    support::OpenRead(file);
    int32_t code = support::TakeIoStatus();
    const support::PString hostDir = code == 0 ? support::ReadLine(file) : support::PString();
    if (code == 0) code = support::TakeIoStatus();
    const int32_t planet = code == 0 ? support::ReadInteger(file) : 0;
    if (code == 0) code = support::TakeIoStatus();
    support::CloseText(file);
    if (code == 0) code = support::TakeIoStatus();
    support::TakeIoStatus();
    if (code == 106) {
        checks.Fail(name + ": line 2 is not a number, the installer stops with runtime error 106 at"
                    " start; write the planet number there, or delete " + Host(name));
        return {};
    }
    if (code != 0) {
        checks.Fail(name + " cannot be read (code " + std::to_string(code) + "), the installer stops"
                    " at start; make it readable, or delete " + Host(name));
        return {};
    }
    checks.Pass(name + " reads cleanly: host directory " + hostDir.str() + ", planet " +
                std::to_string(static_cast<int8_t>(planet & 0xFF)));
    return WithBackslash(hostDir.str());
}

struct Planet {
    std::string name;
    bool deleted = false;
};

// The roster in the host directory: whole records, as many as the installer loads.
bool CheckRoster(Checks& checks, const std::string& hostDir, std::vector<Planet>& planets) {
    const DosError dirError = platform::CheckDirectory(WithoutBackslash(hostDir));
    if (dirError != DosError::None) {
        checks.Fail("host directory " + hostDir + " " + Reason(dirError) + OnHost(hostDir) +
                    ": at the installer's Directory prompt type the DOS form of the directory that"
                    " holds " + RosterName + "; " + DriveMapHint);
        return false;
    }
    const std::string name = hostDir + RosterName;
    const auto roster = ReadWholeFile(name);
    if (!roster.ok()) {
        checks.Fail(name + " " + Reason(roster.error) + OnHost(name) + ": the host directory must be the"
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
        if (slots.error == DosError::FileNotFound || slots.error == DosError::PathNotFound) continue;
        if (!slots.ok()) {
            checks.Fail(name + " cannot be read (DOS error " + std::to_string(platform::Code(slots.error)) +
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
        checks.Fail(where + " is deleted, no player can reach the module there: uninstall it and"
                    " install on another planet");
    }
    const std::string program = line.program;
    const DosError e = program.empty() ? DosError::FileNotFound : platform::CheckRunnable(program);
    if (e == DosError::None) {
        checks.Pass(where + ": its slot line runs " + program + OnHost(program));
        return true;
    }
    std::string fix = "uninstall and install again from the module directory: " + RunIn(OwnDir(), OwnFileName) +
                      ", then U and I";
    if (e == DosError::InvalidDrive)
        fix = "no VOSK_DRIVE_<letter> maps its drive letter here; if the host runs with such a setting, " +
              std::string(DriveMapHint) + "; else " + fix;
    if (e == DosError::PathNotFound)
        fix = "if the host runs with another VOSK_DRIVE_<letter> map, " + std::string(DriveMapHint) + "; else " + fix;
    if (e == DosError::AccessDenied && !Cmd()) fix = "let the host's user run it: chmod a+x " + Host(program) + "; or " + fix;
    checks.Fail(where + ": its slot line runs " + (program.empty() ? "nothing" : program) + ", which " +
                Reason(e) + OnHost(program) + "; " + fix);
    return false;
}

// The played-today list where the host starts the gate: the gate opens it by its bare
// name in its current directory, and the reset finds it among ordinary files only.
void CheckList(Checks& checks, const std::string& gateDir) {
    const std::string name = gateDir + ListName;
    const std::string first = Cmd() ? "cd /d " + Host(gateDir) + " && type nul > " + ListName + " && VOSKMNT.EXE"
                                    : "printf '\\r\\n' > " + Host(name) + " && " + RunIn(gateDir, "VOSKMNT.EXE");
    const auto found = platform::DosFindFirst(name, 0);
    if (!found.ok()) {
        const auto special = platform::DosFindFirst(name, platform::attr::Hidden | platform::attr::System);
        if (special.ok()) {
            checks.Fail(name + OnHost(name) + " is hidden or system, so the daily reset does not find it: clear the"
                        " attribute (" + (Cmd() ? "attrib -h -s \"" + Host(name) + "\"" :
                                                  "setfattr -x user.DOSATTRIB " + Host(name)) + ")");
        } else {
            checks.Fail(name + OnHost(name) + " " + Reason(found.error) + ", the gate fails with error 53 there: the"
                        " host starts the gate in that directory, make the first list there: " + first);
        }
        return;
    }
    if (platform::IsLink(name)) {
        checks.Fail(name + OnHost(name) + " is a link, which the gate and the reset refuse (error 75): put the"
                    " list itself in its place (" + (Cmd() ? "copy the list there" :
                    "cp --remove-destination \"$(readlink -f " + Host(name) + ")\" " + Host(name)) + ")");
        return;
    }
    const auto open = platform::DosOpen(name, platform::openmode::ReadWrite | platform::openmode::DenyNone);
    if (!open.ok()) {
        checks.Fail(name + OnHost(name) + " is not writable by " + platform::CurrentUserName() + " (DOS error " +
                    std::to_string(platform::Code(open.error)) + "), the gate fails with error 75 there: " +
                    MakeWritable(name, false));
        return;
    }
    (void)platform::DosClose(open.Value());  // opened only to test the access: nothing written
    checks.Pass(name + " exists and is writable");
}

// The whole list read with the gate's field rules, as a gate reads it for a player who is
// not on it yet: a list that breaks off before its end turns every new player away.
void CheckListReads(Checks& checks, const std::string& gateDir) {
    const std::string name = gateDir + ListName;
    const auto bytes = ReadWholeFile(name);
    if (!bytes.ok()) return;  // CheckList has named what is wrong with it
    gate::FieldReader reader{std::string_view(bytes.Value())};
    size_t entries = 0;
    while (!gate::AtEndOfData(reader)) {
        if (gate::SkipField(reader) != gate::FieldOutcome::Read) {
            checks.Fail(name + OnHost(name) + " breaks off after " + std::to_string(entries) +
                        " entries (its end holds blanks or an unfinished line), so every gate fails with"
                        " error 62: write it anew with the daily reset, " + RunIn(gateDir, "VOSKMNT.EXE"));
            return;
        }
        ++entries;
    }
    checks.Pass(name + " reads to its end: " + std::to_string(entries) + " entries");
}

// The reset writes its new list beside the old one, so it must be able to create files in
// the directory where the host starts the gate.
void CheckListDirectory(Checks& checks, const std::string& gateDir) {
    const DosError e = platform::CheckCanCreateFiles(WithoutBackslash(gateDir));
    if (e == DosError::None) {
        checks.Pass(gateDir + " lets " + platform::CurrentUserName() + " create files (the reset's new list)");
    } else if (e == DosError::AccessDenied) {
        checks.Fail(gateDir + OnHost(gateDir) + " does not let " + platform::CurrentUserName() +
                    " create files, so every daily reset fails with error 75 (run the check as the user that"
                    " runs the gate and the reset): " + MakeWritable(gateDir, true));
    } else {
        checks.Fail(gateDir + " " + Reason(e) + OnHost(gateDir) + ": " + DriveMapHint);
    }
}

// The module, found as the interpreter finds the gate's bare VOSK.EXE: in the directory
// the gate starts in, then on the search path.
void CheckModule(Checks& checks, const std::string& gateDir) {
    const std::string name = gateDir + ModuleName;
    if (platform::CheckRunnable(name) == DosError::None) {
        checks.Pass(std::string(ModuleName) + " is in " + gateDir + OnHost(gateDir));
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
            checks.Fail("COMSPEC " + (value.empty() ? std::string("is empty") : value + " " + Reason(e)) +
                        (tried.empty() ? "" : " (looked for " + tried + ")") +
                        ", so every admitted player's visit fails after the gate recorded the player: " + fix);
        }
        return;
    }
    checks.Fail("COMSPEC is not set, so every admitted player's visit fails with error 5: " + fix);
}

}  // namespace

std::vector<CheckLine> CheckSetup() {
    Checks checks;
    const std::string moduleDir = CheckModuleDir(checks);
    std::vector<std::string> gateDirs;
    if (!moduleDir.empty()) {
        gateDirs.push_back(moduleDir);
        const std::string hostDir = CheckSettings(checks, moduleDir);
        std::vector<Planet> planets;
        if (!hostDir.empty() && CheckRoster(checks, hostDir, planets)) {
            const std::vector<SlotCommand> lines = FindModuleLines(checks, hostDir, planets.size());
            if (lines.empty()) {
                checks.Fail("the module is installed on no planet of " + hostDir + OnHost(hostDir) + ": run " +
                            RunIn(moduleDir, OwnFileName) + " and press I");
            }
            if (!lines.empty()) gateDirs.clear();
            for (const SlotCommand& line : lines) {
                if (!CheckModuleLine(checks, line, planets[static_cast<size_t>(line.planet) - 1])) continue;
                const std::string dir = DirectoryOf(line.program, '\\');
                if (std::find(gateDirs.begin(), gateDirs.end(), dir) == gateDirs.end()) gateDirs.push_back(dir);
            }
        }
    }
    for (const std::string& dir : gateDirs) {
        CheckList(checks, dir);
        CheckListReads(checks, dir);
        CheckListDirectory(checks, dir);
        CheckModule(checks, dir);
    }
    CheckComspec(checks);
    return checks.lines;
}

int RunSetupCheck(bool quiet) {
    const std::vector<CheckLine> lines = CheckSetup();
    size_t failed = 0;
    std::string out;
    for (const CheckLine& line : lines) {
        if (!line.passed || !quiet) out += (line.passed ? "ok    " : "FAIL  ") + line.text + "\n";
        if (!line.passed) ++failed;
    }
    if (quiet && failed == 0) {
        platform::WriteStdout(out);
        return 0;
    }
    out += failed == 0 ? "All " + std::to_string(lines.size()) + " checks passed.\n"
                       : std::to_string(failed) + " of " + std::to_string(lines.size()) + " checks failed.\n";
    platform::WriteStdout(out);
    return failed == 0 ? 0 : 1;
}

}  // namespace installer
