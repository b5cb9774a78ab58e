/*
 * Turns one line of a planet's slot file into a running program. Visit reads the file through the
 * DOS layer, splits it with SlotLines and lets CommandOf pick out program and tail; it then makes
 * the run directory current, writes INFO.<node> and starts the program. The order matters: the
 * slot file's path is resolved before the directory changes, while the drop file has a relative
 * name and so lands in the new directory. A step that fails ends the visit through Fail, which
 * gives -1.
 */
#include "tools/zhost/host_visit.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/dos_files.h"
#include "platform/process.h"

namespace zhost {

// A CR belongs to a line end just when an LF follows it; a lone CR stays in the text. `pending`
// keeps a last line that has no ending, yet adds no empty line after a final LF: "a\r\n\r\nb"
// gives "a", "" and "b", while "a\r\n" gives "a" alone.
std::vector<std::string> SlotLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool pending = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            if (c == '\r') ++i;
            lines.push_back(current);
            current.clear();
            pending = false;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) lines.push_back(current);
    return lines;
}

// With node "3", "Door|C:\IGM\A.EXE * /q" gives the program C:\IGM\A.EXE and the tail "3 /q".
// Blanks ahead of the program are skipped, and a bar followed by blanks alone also gives an empty
// program.
SlotCommand CommandOf(const std::string& line, const std::string& node) {
    std::size_t bar = line.find('|');
    if (bar == std::string::npos) return {};
    std::string command = line.substr(bar + 1);
    for (std::size_t at = command.find(" *"); at != std::string::npos; at = command.find(" *", at)) {
        command.replace(at, 2, " " + node);
        // Steps past the inserted text, so that a node which itself holds " *" is not expanded
        // again without end.
        at += 1 + node.size();
    }
    std::size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    std::size_t blank = command.find(' ', start);
    if (blank == std::string::npos) return {command.substr(start), ""};
    return {command.substr(start, blank - start), command.substr(blank + 1)};
}

std::string DropFileBytes(const std::string& node, const std::string& identity) {
    // Fields 1 to 22 describe the board and the caller; the gate reads only the 23rd.
    const char* fields[22] = {"ZHOST TEST BOARD", "SYSOP", "1", "COM0", "38400", "8N1", "Y",
                              "ANSI", "25", "80", "60", "0", "Caller", "Nowhere", "555-0100",
                              "01-01-80", "10", "0", "0", "0", "Y", "N"};
    std::string bytes;
    for (int i = 0; i < 22; ++i) bytes += std::string(i == 2 ? node : fields[i]) + "\r\n";
    return bytes + identity + "\r\n";
}

namespace {

bool ReadDosFile(const std::string& dosName, std::string& bytes) {
    platform::DosResult<platform::DosHandle> open =
        platform::DosOpen(dosName, platform::openmode::Read | platform::openmode::DenyNone);
    if (!open.ok()) return false;
    char chunk[4096];
    for (;;) {
        platform::DosResult<uint16_t> got = platform::DosRead(open.Value(), chunk, sizeof chunk);
        if (!got.ok() || got.Value() == 0) break;
        bytes.append(chunk, got.Value());
    }
    (void)platform::DosClose(open.Value());  // read only: nothing to flush
    return true;
}

std::string DirectoryOf(const std::string& dosPath) {
    std::size_t slash = dosPath.find_last_of("\\/");
    if (slash == std::string::npos) return "";
    // The root keeps its backslash: "C:\A.EXE" gives "C:\", because a bare "C:" means the drive's
    // current directory in DOS.
    if (slash == 2 && dosPath[1] == ':') return dosPath.substr(0, 3);
    return dosPath.substr(0, slash);
}

// Makes `hostDir` the current directory both for the host process and the DOS layer, so
// that the started program inherits it either way.
bool EnterDirectory(const std::string& hostDir) {
    if (chdir(hostDir.c_str()) != 0) return false;
    char buffer[PATH_MAX];
    // Asked for after chdir, so that a relative `hostDir` reaches DosPathOf as an absolute path.
    if (getcwd(buffer, sizeof buffer) == nullptr) return false;
    std::string dos = platform::DosPathOf(buffer);
    if (dos.size() >= 2 && dos[1] == ':') platform::DosSelectDrive(static_cast<uint8_t>(dos[0] - 'A'));
    return platform::DosChangeDir(dos) == platform::DosError::None;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "ZHOST: %s\n", message.c_str());
    return -1;
}

}  // namespace

int Visit(const VisitPlan& plan) {
    std::error_code e;
    const std::string real = std::filesystem::canonical(plan.hostDir, e).string();
    if (e) return Fail("no host directory " + plan.hostDir);
    std::string slotName = platform::DosPathOf(real) + "\\MAIL\\IGM" + std::to_string(plan.planet) + ".DAT";
    std::string bytes;
    if (!ReadDosFile(slotName, bytes)) return Fail("no slot file " + slotName);
    std::vector<std::string> lines = SlotLines(bytes);
    if (plan.line < 1 || plan.line > static_cast<int>(lines.size()))
        return Fail("slot file " + slotName + " has no line " + std::to_string(plan.line));
    SlotCommand command = CommandOf(lines[plan.line - 1], plan.node);
    if (command.program.empty()) return Fail("line " + std::to_string(plan.line) + " holds no command");
    std::string runDir = plan.cwd.empty() ? platform::HostPathOf(DirectoryOf(command.program)) : plan.cwd;
    if (runDir.empty() || !EnterDirectory(runDir)) return Fail("cannot enter " + runDir);
    std::ofstream drop("INFO." + plan.node, std::ios::binary | std::ios::trunc);
    drop << DropFileBytes(plan.node, plan.identity);
    drop.close();
    // Tested after close, since buffered bytes may fail to be written only when they are flushed.
    if (!drop) return Fail("cannot write the drop file INFO." + plan.node);
    std::printf("ZHOST: node %s runs %s %s\n", plan.node.c_str(), command.program.c_str(), command.tail.c_str());
    // Flushed before the program starts, so that this line comes ahead of the program's own
    // output.
    std::fflush(stdout);
    platform::DosResult<int> run = platform::RunProgram(command.program, command.tail);
    if (!run.ok()) return Fail("cannot run " + command.program + " (DOS error " +
                               std::to_string(platform::Code(run.Error())) + ")");
    return run.Value();
}

}  // namespace zhost
