// How the setup check's findings are printed: for a person at a terminal, for a log, and
// for a scheduler (--quiet).
#include <string>
#include <string_view>

#include "installer/setup_check.h"
#include "platform/process.h"

namespace installer {
namespace {

constexpr std::string_view Red = "\x1b[31m";
constexpr std::string_view Green = "\x1b[32m";
constexpr std::string_view Plain = "\x1b[0m";
constexpr size_t Indent = 6;         // the findings' text starts after "FAIL  "
constexpr char CommandIndent[] = "        ";

bool NoColorSet() {
    for (const std::string& entry : platform::Environment())
        if (entry.starts_with("NO_COLOR=") && entry.size() > 9) return true;
    return false;
}

// The text broken between words into lines of at most `columns` characters, the later ones
// indented as the first one's text is; 0 columns: one line. A word longer than a line
// stands alone on its line.
std::string Wrapped(const std::string& text, int columns) {
    if (columns <= static_cast<int>(Indent) + 20) return text;
    const size_t width = static_cast<size_t>(columns) - 1 - Indent;
    std::string out;
    size_t lineLength = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find(' ', start);
        if (stop == std::string::npos) stop = text.size();
        const std::string_view word(text.data() + start, stop - start);
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out.append(1, '\n').append(Indent, ' ');
            lineLength = 0;
        } else if (lineLength > 0) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        start = stop + 1;
    }
    return out;
}

std::string Mark(bool passed, bool colours) {
    const std::string word = passed ? "ok" : "FAIL";
    const std::string padding(Indent - word.size(), ' ');
    if (!colours) return word + padding;
    return std::string(passed ? Green : Red) + word + std::string(Plain) + padding;
}

}  // namespace

int RunSetupCheck(bool quiet) {
    const std::vector<CheckLine> lines = CheckSetup();
    const platform::StdoutTerminal terminal = platform::StdoutTerminalOf();
    const bool colours = !quiet && terminal.colours && !NoColorSet();
    size_t failed = 0;
    std::string out;
    for (const CheckLine& line : lines) {
        if (!line.passed) ++failed;
        if (quiet) {
            if (!line.passed) out += Mark(false, false) + line.text + (line.fix.empty() ? "" : ": " + line.fix) + "\n";
            continue;
        }
        const std::string text = line.text + (line.fix.empty() ? "" : ":");
        out += Mark(line.passed, colours) + Wrapped(text, terminal.columns) + "\n";
        if (!line.fix.empty()) out += CommandIndent + line.fix + "\n";
    }
    if (quiet && failed == 0) return 0;
    const std::string total = std::to_string(lines.size());
    if (failed == 0) out.append("All ").append(total).append(" checks passed.\n");
    else out.append(std::to_string(failed)).append(" of ").append(total).append(" checks failed.\n");
    platform::WriteStdout(out);
    return failed == 0 ? 0 : 1;
}

}  // namespace installer
