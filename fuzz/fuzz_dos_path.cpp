// The DOS path parser, the '.' and '..' walk, DOS upper case and wildcard matching.
//
// Input: a name, a NUL byte, a second name. The first is parsed and walked from the
// directory that the second names; the first is matched as a pattern against the second.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/testing/internals.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Writes a parsed path back as text: drive C, absolute, parts A and B give C:\A\B. A bad drive
// leaves no trace in the result, so such a path cannot be parsed back to the same value.
std::string Join(const platform::DosPath& path) {
    std::string name;
    if (path.drive != 0) name += std::string(1, path.drive) + ":";
    if (path.absolute) name += '\\';
    for (std::size_t i = 0; i < path.parts.size(); ++i) name += (i > 0 ? "\\" : "") + path.parts[i];
    return name;
}

// Checks the parts for stray separators and empty names, then that writing the path out and
// parsing it again changes nothing.
void CheckParse(std::string_view name) {
    const platform::DosPath path = platform::ParseDosPath(name);
    FUZZ_CHECK(path.drive == 0 || (path.drive >= 'A' && path.drive <= 'Z'), "drive %d", path.drive);
    FUZZ_CHECK(!(path.badDrive && path.drive != 0), "a bad drive with a letter");
    for (const std::string& part : path.parts) {
        FUZZ_CHECK(!part.empty(), "an empty component");
        for (char c : part) FUZZ_CHECK(!IsSeparator(c), "a separator inside the component %s", part.c_str());
    }
    // A relative first component that begins with a colon would read back as a drive.
    const std::string joined = Join(path);
    const bool ambiguous = path.drive == 0 && joined.size() >= 2 && joined[1] == ':';
    if (!path.badDrive && !ambiguous) {
        const platform::DosPath again = platform::ParseDosPath(joined);
        FUZZ_CHECK(again.drive == path.drive && again.absolute == path.absolute && again.parts == path.parts,
                   "parsing %s again differs", joined.c_str());
    }
}

void CheckWalk(std::string_view name, std::string_view baseName) {
    const platform::DosPath path = platform::ParseDosPath(name);
    // The base is itself walked from the root, so it is already free of "." and ".." when the
    // first path is applied to it.
    const std::vector<std::string> base = platform::ApplyDosPath({}, platform::ParseDosPath(baseName));
    const std::vector<std::string> walked = platform::ApplyDosPath(base, path);
    for (const std::string& part : walked)
        FUZZ_CHECK(!part.empty() && part != "." && part != "..", "walk left the component '%s'", part.c_str());
    // A component adds at most one level: from a base of two, a path of three may reach five but
    // no more.
    FUZZ_CHECK(walked.size() <= base.size() + path.parts.size(), "walk grew beyond its components");
    // Two different starting directories must give the same result when the path is absolute.
    if (path.absolute) FUZZ_CHECK(walked == platform::ApplyDosPath({"OTHER"}, path), "an absolute walk used its base");
}

void CheckMatch(std::string_view pattern, std::string_view name) {
    const std::string upper = platform::DosUpper(name);
    FUZZ_CHECK(upper.size() == name.size(), "upper case changed the length");
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Only a to z change, by 32 (97 becomes 65); bytes above 127 must come through as they
        // are, whether char is signed or not.
        const char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        FUZZ_CHECK(upper[i] == expected, "upper case of byte %d gave %d", c, upper[i]);
    }
    const bool matches = platform::WildcardMatch(pattern, name);
    if (!platform::HasWildcards(pattern))
        FUZZ_CHECK(matches == (platform::DosUpper(pattern) == upper), "a plain pattern matched by other than its letters");
    // A name holding wildcards would act as a pattern when matched against itself, so these checks
    // are kept to plain names.
    if (!platform::HasWildcards(name)) {
        FUZZ_CHECK(platform::WildcardMatch(name, name), "a name does not match itself");
        FUZZ_CHECK(platform::WildcardMatch("*", name), "* does not match %s", std::string(name).c_str());
        std::string questions(name);
        // Replaces every second character from the first: ABCD becomes ?B?D. A dot in such a place
        // is replaced too, so "?" has to match a dot as well.
        for (std::size_t i = 0; i < questions.size(); i += 2) questions[i] = '?';
        FUZZ_CHECK(platform::WildcardMatch(questions, name), "? does not stand for one character");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    const std::size_t nul = data.find('\0');
    const std::string_view first = data.substr(0, nul);
    // Without a NUL the first name is the whole input and the second is empty. The test for npos
    // is needed because npos + 1 wraps to 0 and would give the whole input again. Further NUL
    // bytes stay inside the second name.
    const std::string_view second = nul == std::string_view::npos ? std::string_view() : data.substr(nul + 1);
    CheckParse(first);
    CheckParse(second);
    CheckWalk(first, second);
    CheckMatch(first, second);
    return 0;
}
