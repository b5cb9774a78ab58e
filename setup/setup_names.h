#pragma once
// The names vosk-setup works with: the programs it puts in place, the names of its own new
// files (which a run that was stopped may have left behind), the names that show a
// directory made for a board, and a directory's name as a command line takes it.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// In the order they are put in place, the installer last: a board that has its installer
// has its gate and reset too.
inline constexpr std::array<std::string_view, 3> Programs = {"VOSKPREP.EXE", "VOSKMNT.EXE", "VOSKCFG.EXE"};

// ".VOSKPREP.EXE.a1B2c3": a dot, the program, a dot and six letters or digits drawn from
// `random` (one draw per character). The same form serves the old copy renamed aside.
std::string WorkName(std::string_view program, unsigned (*random)());
// Whether a name has that form for one of the programs.
bool IsWorkName(std::string_view name);

// Whether a directory's names show it made for a board: it holds a file of the module
// (VOSK.EXE, a program, the played-today list, the installer's settings), in any case, or
// nothing but this program's own work names.
bool MadeForBoard(const std::vector<std::string>& names);

// The directory as the operator's shell takes it back: as it is when it holds only
// letters, digits and "/\:._-+,@%", else quoted (single quotes for a POSIX shell, double
// quotes for cmd).
std::string Quoted(std::string_view path, bool cmd);

}  // namespace setup
