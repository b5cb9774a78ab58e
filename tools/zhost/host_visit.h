#pragma once
// Plays one visit of a player to a module on a planet, as the host game would: reads the
// planet's slot file, writes the drop file for the node and runs the chosen line's command.
#include <string>
#include <vector>

namespace zhost {

struct VisitPlan {
    std::string hostDir;   // host path of the host directory
    int planet = 0;
    std::string node;      // node number as text
    std::string identity;  // the 23rd field of the drop file
    int line = 1;          // which line of the slot file, from 1
    std::string cwd;       // host directory to run in; empty: the command's own directory
};

struct SlotCommand {
    std::string program;  // DOS path
    std::string tail;     // command tail
};

// Splits a slot file's bytes into lines (CR LF, or a lone LF, ends a line).
std::vector<std::string> SlotLines(const std::string& bytes);
// The command of a slot line ("title|command") with " *" replaced by " " + node, split at
// its first blank into program and tail. Empty program when the line has no bar.
SlotCommand CommandOf(const std::string& line, const std::string& node);
// The 23 lines of a drop file whose 23rd field is `identity`.
std::string DropFileBytes(const std::string& node, const std::string& identity);
// Runs the visit; prints what it runs. Returns the program's exit code, or -1 after
// printing an error to standard error.
int Visit(const VisitPlan& plan);

}  // namespace zhost
