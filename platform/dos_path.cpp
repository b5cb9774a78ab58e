/*
 * Splits DOS names into components, resolves them against a current directory and matches
 * wildcards, all on text alone without asking the file system. ParseDosPath keeps the parts as
 * written, and ApplyDosPath then deals with dots and trailing blanks, so parsed parts are not yet
 * fit for use as file names. Letter case is folded for ASCII letters only.
 */
#include "platform/internal/dos_path.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One pass with a single point to come back to: a later '*' supersedes an earlier one, so
// no pattern costs more than the product of the two lengths.
bool MatchFrom(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = ni;
        } else if (pi < p.size() && (p[pi] == '?' || UpperAscii(p[pi]) == UpperAscii(n[ni]))) {
            ++pi;
            ++ni;
        } else if (star != std::string_view::npos) {
            // The latest '*' takes one more character and matching restarts behind it. With "*A?"
            // and "AAB" the first try uses up the pattern at "AA" with 'B' left over; the star
            // then takes the first 'A', and "A?" fits "AB".
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

std::string_view WithoutTrailingBlanks(std::string_view part) {
    const size_t end = part.find_last_not_of(' ');
    // A part of nothing but blanks stays whole, as cutting it would leave an empty name.
    return end == std::string_view::npos ? part : part.substr(0, end + 1);
}

}  // namespace

DosPath ParseDosPath(std::string_view name) {
    DosPath path;
    if (name.size() >= 2 && name[1] == ':') {
        char letter = UpperAscii(name[0]);
        if (letter >= 'A' && letter <= 'Z')
            path.drive = letter;
        else
            path.badDrive = true;
        // The prefix goes even when the drive is bad, so "1:\X" still yields the part "X".
        name.remove_prefix(2);
    }
    if (!name.empty() && IsSeparator(name[0])) path.absolute = true;
    std::string part;
    for (char c : name) {
        if (IsSeparator(c)) {
            if (!part.empty()) path.parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) path.parts.push_back(part);
    return path;
}

std::vector<std::string> ApplyDosPath(const std::vector<std::string>& base, const DosPath& path) {
    std::vector<std::string> result;
    if (!path.absolute) result = base;
    for (const std::string& written : path.parts) {
        // Blanks are cut before the dots are compared, so ".. " still goes up one directory.
        const std::string part(WithoutTrailingBlanks(written));
        if (part == ".") continue;
        if (part == "..") {
            if (!result.empty()) result.pop_back();
            continue;
        }
        result.push_back(part);
    }
    return result;
}

std::string DosUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = UpperAscii(c);
    return upper;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (MatchFrom(pattern, name)) return true;
    // DOS pads a name without extension with an empty one: "X" matches "X.*" and "*.*".
    if (name.find('.') == std::string_view::npos && pattern.size() >= 2 &&
        pattern.substr(pattern.size() - 2) == ".*")
        return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace platform
