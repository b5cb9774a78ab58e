#pragma once
// The names of the files that the programs find on a board, in their DOS form: every program
// takes them from here, so that a name is spelled once. The lock file beside the list is the
// platform's own (platform::LockFileName).
namespace common {

// The played-today list, in the gate's directory.
inline constexpr char ListName[] = "VOSKGRDG.DAT";
// The host's planet roster, in the host's directory.
inline constexpr char RosterName[] = "ZENTARI.DAT";
// The module the gate starts, in the gate's directory or on PATH.
inline constexpr char ModuleName[] = "VOSK.EXE";
// The installer's settings, in the module's directory.
inline constexpr char SettingsName[] = "VOSK.DAT";

}  // namespace common
