/*
 * Turns DOS names into host paths and into command text for the operator to paste; none of the
 * commands is run here. A name passes through Host, which asks the platform for its host path,
 * then through Quoted, and the command builders join the resulting words. Cmd picks the form in
 * each builder, so a command never mixes the two shells' syntax. Nothing is stored between calls.
 */
#include "installer/check_commands.h"

#include "platform/board_query.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/program_query.h"
#include "support/file_probe.h"

namespace installer::check {

bool Cmd() { return platform::HostShell() == platform::OperatorShell::Cmd; }

std::string WithoutBackslash(std::string dir) {
    // A drive root keeps its backslash, since "C:" alone means the drive's current directory:
    // "C:\" has three characters and stays, "C:\BBS\" becomes "C:\BBS".
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    return dir;
}

std::string WithBackslash(std::string dir) {
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

std::string Host(std::string_view dosName) {
    const std::string host = platform::HostPathOf(WithoutBackslash(std::string(dosName)));
    return host.empty() ? std::string(dosName) : host;
}

std::string OnHost(std::string_view dosName) {
    const std::string host = platform::HostPathOf(WithoutBackslash(std::string(dosName)));
    return host.empty() ? "" : " (" + host + ")";
}

std::string Quoted(std::string_view word) {
    constexpr std::string_view Plain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+=:,@%\\";
    if (!word.empty() && word.find_first_not_of(Plain) == std::string_view::npos) return std::string(word);
    if (Cmd()) return std::string(1, '"').append(word).append(1, '"');
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
    // escaped quote and opens them again: it's becomes 'it'\''s'. An empty word comes out as ''
    // and still counts as an argument.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string HostWord(std::string_view dosName) { return Quoted(Host(dosName)); }

std::string DriveMapSettings() {
    if (Cmd()) return {};
    std::string settings;
    for (const std::string& entry : platform::Environment()) {
        const size_t equals = entry.find('=');
        // A variable with an empty value is passed over. Only the value is quoted below, because a
        // shell takes a word as an assignment only when its name and equals sign are unquoted.
        if (!entry.starts_with("VOSK_DRIVE_") || equals == std::string::npos || equals + 1 == entry.size()) continue;
        settings += entry.substr(0, equals + 1) + Quoted(entry.substr(equals + 1)) + " ";
    }
    return settings;
}

std::string RunIn(const std::string& dir, const std::string& program) {
    // The parentheses run the cd in a subshell, so the operator's own shell stays where it was.
    // The settings stand directly before the program because they apply to that one command.
    return Cmd() ? "cd /d " + HostWord(dir) + " && " + program
                 : "(cd " + HostWord(dir) + " && " + DriveMapSettings() + "./" + program + ")";
}

std::string MakeWritable(const std::string& dosName, bool directory) {
    const std::string host = HostWord(dosName);
    if (Cmd()) {
        return directory ? "icacls " + Quoted(Host(dosName)) + " /grant " + Quoted(platform::CurrentUserName()) +
                               ":(OI)(CI)M"
                         : "attrib -r " + Quoted(Host(dosName));
    }
    const std::string bits = directory ? "u+wx" : "u+w";
    // The owner changes first: chmod's u bits then apply to this user instead of the former owner.
    if (platform::OwnedByOtherUser(dosName))
        return "chown " + platform::CurrentUserName() + " " + host + " && chmod " + bits + " " + host;
    return "chmod " + bits + " " + host;
}

std::string AsRoot(const std::string& dosName) {
    return !Cmd() && platform::OwnedByOtherUser(dosName) ? "; mend it as root" : "";
}

std::string MakeRunnable(const std::string& dosName) {
    // S-1-1-0 is the SID of Everyone, which works whatever language the system names that group
    // in.
    if (Cmd()) return "icacls " + Quoted(Host(dosName)) + " /grant *S-1-1-0:RX";
    return "chmod a+x " + HostWord(dosName);
}

bool WorkingDirectoryHoldsOtherCopy() {
    const std::string own = platform::ProgramHostPath();
    const std::string here = platform::HostWorkingDirectory();
    const size_t cut = own.find_last_of("/\\");
    // When either directory cannot be told, the answer is false.
    if (here.empty() || cut == std::string::npos || here == own.substr(0, cut)) return false;
    return support::LookUp("VOSKCFG.EXE", 0).ok();
}

}  // namespace installer::check
