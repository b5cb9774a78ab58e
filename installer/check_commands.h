#pragma once
// The setup check's names and commands as the operator reads and pastes them: host paths
// beside DOS names, and commands in the form of this system's shell that run a program in
// a directory with the drive map it was checked under.
#include <string>
#include <string_view>

namespace installer::check {

// Whether the operator's commands are cmd's (else a POSIX shell's).
bool Cmd();

std::string WithoutBackslash(std::string dir);
std::string WithBackslash(std::string dir);

// The host path of a DOS name, or the DOS name when no drive maps it.
std::string Host(std::string_view dosName);
// " (/host/path)" for a DOS name whose drive maps to a host directory, else "".
std::string OnHost(std::string_view dosName);
// A word as the shell reads it back: quoted when it holds anything but plain characters.
std::string Quoted(std::string_view word);
// The host path of a DOS name as a word of a command.
std::string HostWord(std::string_view dosName);

// The drive map this check runs under, as settings before a command ("VOSK_DRIVE_C=/srv/bbs "),
// "" when none is set.
std::string DriveMapSettings();
// A command that runs `program` (and its arguments) in the DOS directory `dir`.
std::string RunIn(const std::string& dir, const std::string& program);
// A command that gives this user the right to write the file or directory `dosName`, and
// who runs it: "; mend it as root" when another user owns it, else "".
std::string MakeWritable(const std::string& dosName, bool directory);
std::string AsRoot(const std::string& dosName);
// A command that lets every user run the file `dosName`.
std::string MakeRunnable(const std::string& dosName);

// Whether the working directory holds another VOSKCFG.EXE than the running one: a copy
// from PATH (the package's) was run where the module directory's own one was meant.
bool WorkingDirectoryHoldsOtherCopy();

}  // namespace installer::check
