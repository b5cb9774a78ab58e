// ZHOST.EXE: the host game's stand-in for the demo and the tests.
//   make <hostdir> [options]      writes a host directory (see Usage)
//   visit <hostdir> <planet> <node> <identity> [--line N] [--cwd DIR]
//   show <hostdir>                lists the roster and the slot files
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tools/zhost/host_maker.h"
#include "tools/zhost/host_visit.h"

namespace {

const char Usage[] =
    "usage:\n"
    "  ZHOST.EXE make <hostdir> [options]\n"
    "    --planets NAME,NAME,...  the planets' names, in roster order\n"
    "    --count N                N planets in all (unnamed ones are \"Planet <k>\")\n"
    "    --flags P:N              planet P has N of its twenty slot flags set\n"
    "    --deleted P              planet P is deleted\n"
    "    --name-length P:L        planet P's name length byte is L (0 to 255)\n"
    "    --tail N                 N bytes of an incomplete record after the last one\n"
    "    --no-roster              write no ZENTARI.DAT\n"
    "    --mail                   make the MAIL directory\n"
    "    --slot P:LINE            add LINE to MAIL/IGM<P>.DAT (repeatable; makes MAIL)\n"
    "    --empty-slot P           an empty MAIL/IGM<P>.DAT\n"
    "  ZHOST.EXE visit <hostdir> <planet> <node> <identity> [--line N] [--cwd DIR]\n"
    "    writes INFO.<node> (identity as its 23rd field) in DIR, by default the directory\n"
    "    of the line's program, and runs line N (default 1) of the planet's slot file\n"
    "    with \" *\" replaced by the node number\n"
    "  ZHOST.EXE show <hostdir>\n";

// Gives 2, the exit code for the tool's own failures; Make also sends the error text of MakeHost
// through here.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "ZHOST: %s\n%s", message.c_str(), Usage);
    return 2;
}

// Takes the whole text or nothing: "12x" and "" fail and leave `value` as it was. The range test
// also catches numbers too big for strtol, which come back clamped to the limits of long, and
// makes the cast to int lossless.
bool ToInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || n < -1000000 || n > 1000000) return false;
    value = static_cast<int>(n);
    return true;
}

// "P:REST" -> planet number and the rest.
bool PlanetAndRest(const std::string& text, int& planet, std::string& rest) {
    // Splits at the first colon only, so "3:Door|C:\IGM\A.EXE *" gives planet 3 and a rest that
    // keeps the colon of its drive.
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || !ToInt(text.substr(0, colon), planet) || planet < 1) return false;
    rest = text.substr(colon + 1);
    return true;
}

// Empty names between commas are kept, since a name's position is its place in the roster: "A,,B"
// gives three names, the second empty. An empty text gives none.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    if (text.empty()) return names;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        names.push_back(text.substr(start, comma - start));
    names.push_back(text.substr(start));
    return names;
}

// Grows the roster up to `planet`, which must be at least 1: with two planets, asking for 4 adds
// "Planet 3" and "Planet 4". The reference lasts only until the vector grows again, so callers use
// it at once.
zhost::PlanetLayout& PlanetAt(zhost::HostLayout& layout, int planet) {
    while (static_cast<int>(layout.planets.size()) < planet) {
        zhost::PlanetLayout added;
        added.name = "Planet " + std::to_string(layout.planets.size() + 1);
        layout.planets.push_back(added);
    }
    return layout.planets[static_cast<std::size_t>(planet - 1)];
}

// One entry per planet: repeated --slot options for a planet add to the same list in the order
// given. The entry is made on first request even if no line follows, which is all that
// --empty-slot needs.
zhost::SlotLayout& SlotFor(zhost::HostLayout& layout, int planet) {
    for (zhost::SlotLayout& slot : layout.slots)
        if (slot.planet == planet) return slot;
    layout.slots.push_back({planet, {}});
    return layout.slots.back();
}

// Applies one option with its value; false when it is not understood.
bool ApplyMakeOption(zhost::HostLayout& layout, const std::string& option, const std::string& value) {
    int planet = 0, n = 0;
    std::string rest;
    if (option == "--planets") {
        for (const std::string& name : SplitNames(value)) {
            zhost::PlanetLayout added;
            added.name = name;
            // Appends to whatever earlier options made: after --count 2, the first name given here
            // becomes planet 3.
            layout.planets.push_back(added);
        }
        return true;
    }
    if (option == "--count") {
        if (!ToInt(value, n) || n < 0) return false;
        // Fills up with named planets first, so the resize below only ever shortens the list;
        // growing by resize would leave the names empty. Zero is kept out because PlanetAt would
        // index before the first planet. A count below the present size drops the last planets
        // with their settings.
        if (n > 0) PlanetAt(layout, n);
        layout.planets.resize(static_cast<std::size_t>(n));
        return true;
    }
    // The assignment itself yields true, so the chain both sets the flag and reports success; the
    // next two lines use a comma for this because their values could be false or are not booleans.
    if (option == "--deleted") return ToInt(value, planet) && planet >= 1 && (PlanetAt(layout, planet).deleted = true);
    if (option == "--tail") return ToInt(value, n) && n >= 0 && (layout.tailBytes = static_cast<std::size_t>(n), true);
    if (option == "--empty-slot") return ToInt(value, planet) && planet >= 1 && (SlotFor(layout, planet), true);
    // The options from here on take "P:REST". An unknown option ends in false too, either here or
    // at the last return.
    if (!PlanetAndRest(value, planet, rest)) return false;
    // Handled before the rest is read as a number, since a slot line is free text.
    if (option == "--slot") return SlotFor(layout, planet).lines.push_back(rest), true;
    if (!ToInt(rest, n) || n < 0) return false;
    if (option == "--flags") return PlanetAt(layout, planet).slotFlags = n, true;
    if (option == "--name-length") return n <= 255 && (PlanetAt(layout, planet).nameLength = n, true);
    return false;
}

int Make(const std::vector<std::string>& args) {
    if (args.size() < 2) return UsageError("make needs a host directory");
    zhost::HostLayout layout;
    layout.dir = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--mail") { layout.mail = true; continue; }
        if (option == "--no-roster") { layout.roster = false; continue; }
        // The options left all need a value, so one standing last is refused before `args[i + 1]`
        // is read.
        if (i + 1 >= args.size() || !ApplyMakeOption(layout, option, args[i + 1]))
            return UsageError("bad option " + option);
        ++i;
    }
    std::string error = zhost::MakeHost(layout);
    if (!error.empty()) return UsageError(error);
    return 0;
}

int VisitCommand(const std::vector<std::string>& args) {
    if (args.size() < 5) return UsageError("visit needs <hostdir> <planet> <node> <identity>");
    zhost::VisitPlan plan;
    plan.hostDir = args[1];
    plan.node = args[3];
    plan.identity = args[4];
    if (!ToInt(args[2], plan.planet)) return UsageError("bad planet " + args[2]);
    for (std::size_t i = 5; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return UsageError("option " + args[i] + " needs a value");
        // A value that is no number falls through to the "bad option" error below.
        if (args[i] == "--line" && ToInt(args[i + 1], plan.line)) continue;
        if (args[i] == "--cwd") { plan.cwd = args[i + 1]; continue; }
        return UsageError("bad option " + args[i]);
    }
    int code = zhost::Visit(plan);
    // Turns Visit's -1 into 2; other codes pass through, so a 2 may also come from the program
    // that was run.
    return code < 0 ? 2 : code;
}

// The file's bytes; empty when it is missing.
std::string FileBytes(const std::string& path) {
    // Binary mode keeps the CR LF pairs and the record offsets intact on Windows.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Show(const std::vector<std::string>& args) {
    if (args.size() < 2) return UsageError("show needs a host directory");
    const std::string roster = FileBytes(args[1] + "/ZENTARI.DAT");
    // Whole records only: 4638 bytes are two records of 2269 and 100 bytes left over, which are
    // not listed.
    std::size_t count = roster.size() / zhost::RecordSize;
    std::printf("%s: %zu planet(s)\n", args[1].c_str(), count);
    for (std::size_t k = 0; k < count; ++k) {
        const char* record = roster.data() + k * zhost::RecordSize;
        // The length byte may claim up to 255, so it is cut to the 30 characters the name field
        // holds.
        std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[0]), zhost::NameChars);
        int flags = 0;
        // Counts the bytes that are not zero, whatever their value and wherever they stand among
        // the twenty.
        for (std::size_t f = 0; f < zhost::SlotFlagCount; ++f) flags += record[zhost::SlotFlagsOffset + f] != 0;
        std::printf("  #%zu %-30.*s flags %d%s\n", k + 1, static_cast<int>(length), record + 1, flags,
                    record[zhost::DeletedOffset] ? "  (deleted)" : "");
        // Slot files are numbered from 1 like the planets; a missing one reads as empty and prints
        // no lines.
        const std::string slot = FileBytes(args[1] + "/MAIL/IGM" + std::to_string(k + 1) + ".DAT");
        for (const std::string& line : zhost::SlotLines(slot)) std::printf("      | %s\n", line.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The C runtime on Windows writes "\n" as "\r\n" on a text stream: the same bytes everywhere.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    platform::StartProcess(argc, argv);
    // Leaves out the program's name, so `args[0]` is the command and its operands start at 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command");
    if (args[0] == "make") return Make(args);
    if (args[0] == "visit") return VisitCommand(args);
    if (args[0] == "show") return Show(args);
    return UsageError("unknown command " + args[0]);
}
