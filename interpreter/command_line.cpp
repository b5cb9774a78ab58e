/*
 * Turns the interpreter's raw command tail into a word list or a refusal. The tail is narrowed
 * step by step (carriage return, leading blanks, switch), checked for redirection, and only then
 * split.
 */
#include "interpreter/command_line.h"

namespace interpreter {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> SplitOnBlanks(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (!IsBlank(c)) {
            word += c;
            continue;
        }
        if (!word.empty()) words.push_back(word);
        word.clear();
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

Command Refused(std::string problem) { return {{}, std::move(problem)}; }

}  // namespace

Command ParseCommandTail(std::string_view tail) {
    // Cutting here first keeps bytes after the carriage return out of every later check, even a
    // "|".
    if (const size_t cr = tail.find('\r'); cr != std::string_view::npos) tail = tail.substr(0, cr);
    size_t start = 0;
    while (start < tail.size() && IsBlank(tail[start])) ++start;
    tail.remove_prefix(start);
    if (tail.size() < 2 || tail[0] != '/' || (tail[1] != 'C' && tail[1] != 'c'))
        return Refused("the command line must be \"/C program arguments\"");
    tail.remove_prefix(2);
    // Quotes give no shelter: one of these characters anywhere in the remaining tail refuses the
    // whole command.
    if (tail.find_first_of("<>|") != std::string_view::npos)
        return Refused("redirection and pipes (<, >, |) are not supported");
    Command command{SplitOnBlanks(tail), {}};
    if (command.words.empty()) return Refused("no program named after /C");
    return command;
}

}  // namespace interpreter
