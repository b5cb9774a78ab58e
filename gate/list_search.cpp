#include "gate/list_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// On x86-64 the two vector loops are built twice, for AVX2 and for the baseline, and the copy
// that suits the processor is chosen when the program starts.
#if defined(__x86_64__) && defined(__ELF__)
#define VOSK_WIDE_SCAN __attribute__((target_clones("avx2", "default")))
#else
#define VOSK_WIDE_SCAN
#endif

namespace gate {
namespace {

constexpr char Blank = ' ';
constexpr char Quote = '"';
constexpr char Comma = ',';
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char Tab = '\t';
constexpr char CtrlZ = 26;

constexpr size_t Width = 32;
constexpr size_t Step = 2 * Width;  // bytes tested before one branch
using Block = unsigned char __attribute__((vector_size(Width)));
using Mask = signed char __attribute__((vector_size(Width)));  // what comparing two blocks gives

// No vector value crosses a call: how one is passed depends on whether AVX is enabled, and the
// helpers are inlined into both copies of each loop.
[[gnu::always_inline]] inline void Load(Block& v, const char* p) { std::memcpy(&v, p, Width); }

[[gnu::always_inline]] inline bool Any(const Mask& m) {
    uint64_t words[Width / 8];
    std::memcpy(words, &m, Width);
    uint64_t all = 0;
    for (uint64_t w : words) all |= w;
    return all != 0;
}

// Whether the byte at `i` breaks a run of plain lines.
bool IsSpecialAt(std::string_view w, size_t i) {
    switch (w[i]) {
        case Comma:
        case Tab:
        case CtrlZ:
            return true;
        case Lf:
            return i == 0 || w[i - 1] != Cr;
        case Cr:
            return i + 1 < w.size() && w[i + 1] != Lf;
        case Blank:
        case Quote:
            return i == 0 || w[i - 1] == Lf;
        default:
            return false;
    }
}

// Marks the pairs (p[k - 1], p[k]), k from 0 to Width - 1, that break the run: a carriage
// return and a line feed that are not a pair, a blank or quote (34, that is 32 | 2) after a
// line feed, or a comma, tab or byte 26. A special byte at k shows at k, a lone carriage return
// at k + 1.
[[gnu::always_inline]] inline void MarkSpecialPairs(const char* p, Mask& flags) {
    Block before, at;
    Load(before, p - 1);
    Load(at, p);
    flags |= ((before == Cr) ^ (at == Lf)) | ((before == Lf) & ((at | 2) == Quote)) | (at == Comma) | (at == Tab) |
             (at == CtrlZ);
}

// Whether any pair in the Step bytes from p breaks the run (the two halves written out: the
// compiler does not unroll so short a loop, and the branch is the costly part).
[[gnu::always_inline]] inline bool AnySpecialPair(const char* p) {
    Mask flags{};
    MarkSpecialPairs(p, flags);
    MarkSpecialPairs(p + Width, flags);
    return Any(flags);
}

VOSK_WIDE_SCAN size_t FirstSpecial(std::string_view w) {
    const size_t n = w.size();
    if (n == 0) return NoLine;
    if (IsSpecialAt(w, 0)) return 0;
    size_t i = 1;
    while (i + Step <= n && !AnySpecialPair(w.data() + i)) i += Step;
    // The flagged pairs, or the last bytes, one by one.
    for (size_t j = i - 1; j < n; ++j) {
        if (IsSpecialAt(w, j)) return j;
    }
    return NoLine;
}

// A line of the identity's length may follow the line feed at `p`: the byte after the line
// feed's line is a carriage return, and the probed byte agrees.
struct Candidates {
    size_t length;
    size_t probe;
    unsigned char probeByte;
};

[[gnu::always_inline]] inline void MarkCandidates(const char* p, const Candidates& c, Mask& hits) {
    Block before, end, probed;
    Load(before, p);
    Load(end, p + c.length + 1);
    Load(probed, p + 1 + c.probe);
    hits |= (before == Lf) & (end == Cr) & (probed == c.probeByte);
}

[[gnu::always_inline]] inline bool AnyCandidate(const char* p, const Candidates& c) {
    Mask hits{};
    MarkCandidates(p, c, hits);
    MarkCandidates(p + Width, c, hits);
    return Any(hits);
}

bool IsCandidate(const char* p, const Candidates& c) {
    return p[0] == Lf && p[c.length + 1] == Cr && static_cast<unsigned char>(p[1 + c.probe]) == c.probeByte;
}

// Compares a whole line with the identity; where they differ becomes the probe.
bool IsIdentity(const char* line, LineSearch& search) {
    const std::string_view id = search.identity;
    const auto differ = std::mismatch(id.begin(), id.end(), line).first;
    if (differ == id.end()) return true;
    search.probe = static_cast<size_t>(differ - id.begin());
    return false;
}

// A line that is the identity, other than the first: its line feed before it at j.
VOSK_WIDE_SCAN size_t FindLaterLine(std::string_view lines, LineSearch& search) {
    const char* p = lines.data();
    const size_t n = lines.size();
    const size_t length = search.identity.size();
    auto candidates = [&] {
        return Candidates{length, search.probe, static_cast<unsigned char>(search.identity[search.probe])};
    };
    Candidates c = candidates();
    size_t j = 0;
    for (; j + length + 1 + Step <= n; j += Step) {
        if (!AnyCandidate(p + j, c)) continue;
        for (size_t q = j; q < j + Step; ++q) {
            if (!IsCandidate(p + q, c)) continue;
            if (IsIdentity(p + q + 1, search)) return q + length + 3;
            c = candidates();
        }
    }
    for (; j + length + 2 <= n; ++j) {
        if (!IsCandidate(p + j, c)) continue;
        if (IsIdentity(p + j + 1, search)) return j + length + 3;
        c = candidates();
    }
    return NoLine;
}

}  // namespace

PlainLines MeasurePlainLines(std::string_view bytes) {
    PlainLines plain;
    plain.special = FirstSpecial(bytes);
    const size_t end = std::min(plain.special, bytes.size());
    const size_t lastLf = end == 0 ? NoLine : bytes.rfind(Lf, end - 1);
    plain.length = lastLf == NoLine ? 0 : lastLf + 1;
    return plain;
}

LineSearch StartLineSearch(std::string_view identity) {
    LineSearch search;
    search.identity = identity;
    constexpr std::string_view NeverInLine = ",\t\r\n\x1a";
    search.possible = identity.find_first_of(NeverInLine) == std::string_view::npos &&
                      (identity.empty() || (identity[0] != Blank && identity[0] != Quote));
    search.probe = identity.empty() ? 0 : identity.size() - 1;
    return search;
}

size_t FindLine(std::string_view lines, LineSearch& search) {
    const std::string_view id = search.identity;
    if (!search.possible || lines.size() < id.size() + 2) return NoLine;
    if (lines.substr(0, id.size()) == id && lines[id.size()] == Cr) return id.size() + 2;
    if (id.empty()) {
        // In plain lines a line feed followed by a carriage return starts an empty line.
        const size_t at = lines.find("\n\r");
        return at == NoLine ? NoLine : at + 3;
    }
    return FindLaterLine(lines, search);
}

}  // namespace gate
