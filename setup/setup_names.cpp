/*
 * Builds and recognises the names of temporary files, judges a directory by the names in it, and
 * quotes a path for a shell. It works on strings alone and touches no file. WorkName and
 * IsWorkName share one prefix, alphabet and length, so what the first builds the second accepts.
 * If that form changes, files left by a run with the old form are no longer recognised.
 */
#include "setup/setup_names.h"

#include <algorithm>

#include "common/board_files.h"

namespace setup {

namespace {

constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t RandomLength = 6;

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string Upper(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// ".VOSKPREP.EXE."
std::string Prefix(std::string_view program) {
    std::string prefix(1, '.');
    prefix.append(program);
    prefix += '.';
    return prefix;
}

}  // namespace

std::string WorkName(std::string_view program, unsigned (*random)()) {
    std::string name = Prefix(program);
    // The remainder maps each draw onto the 62 characters: 0 gives 'A', 61 gives '9' and 62 gives
    // 'A' again.
    for (size_t i = 0; i < RandomLength; ++i) name += Letters[random() % Letters.size()];
    return name;
}

bool IsWorkName(std::string_view name) {
    for (std::string_view program : Programs) {
        const std::string prefix = Prefix(program);
        // The length has to fit exactly: for VOSKPREP.EXE the prefix has 14 characters, so the
        // name must have 20. No program's prefix begins another's, so the first match decides.
        if (!name.starts_with(prefix) || name.size() != prefix.size() + RandomLength) continue;
        const std::string_view tail = name.substr(prefix.size());
        return std::all_of(tail.begin(), tail.end(), [](char c) { return Letters.find(c) != std::string_view::npos; });
    }
    return false;
}

bool MadeForBoard(const std::vector<std::string>& names) {
    static constexpr std::string_view BoardFiles[] = {common::ModuleName, "VOSKPREP.EXE", "VOSKMNT.EXE",
                                                      "VOSKCFG.EXE",      common::ListName, common::SettingsName};
    // Starts as true, so an empty list counts as made for a board. One foreign name turns it
    // false, but the loop goes on, as a later board file still settles the answer.
    bool onlyWorkNames = true;
    for (const std::string& name : names) {
        if (std::find(std::begin(BoardFiles), std::end(BoardFiles), Upper(name)) != std::end(BoardFiles)) return true;
        onlyWorkNames = onlyWorkNames && IsWorkName(name);
    }
    return onlyWorkNames;
}

std::string Quoted(std::string_view path, bool cmd) {
    constexpr std::string_view Plain = "/\\:._-+,@%";
    // The empty path is excluded by hand, because all_of holds for an empty range; it comes out as
    // a pair of quotes instead of vanishing from the command line.
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               Plain.find(c) != std::string_view::npos;
    });
    if (plain) return std::string(path);
    if (cmd) {
        std::string quoted(1, '"');
        quoted.append(path);
        return quoted + '"';
    }
    std::string quoted = "'";
    // Nothing can be escaped inside POSIX single quotes, so a quote in the path closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace setup
