#include "common/list_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/field_bytes.h"

// On x86-64 ELF systems the two vector loops are built twice, for AVX2 and for the baseline;
// the copy that suits the processor is chosen at the first call, from what the C library found
// out about the processor when it started (asking the processor again costs more than a whole
// scan of a short list). There is no AVX-512 copy: the machines the project is measured and
// tested on have no AVX-512, so such a copy could neither be shown to pay nor be tested.
#if defined(__x86_64__) && defined(__ELF__)
#define VOSK_AVX2_COPY 1
// The C library's header is C: clang's C++ does not take it, and asks the processor itself.
#if !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define VOSK_AVX2_FROM_LIBC 1
#endif
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {
namespace {

using namespace bytes;

// The vector loops take Width bytes at a time: 32 in the AVX2 copy, 16 in the baseline one.
template <size_t Width>
struct Vectors {
    static constexpr size_t Step = 2 * Width;  // bytes tested before one branch
    typedef unsigned char Block __attribute__((vector_size(Width)));
    typedef signed char Mask __attribute__((vector_size(Width)));  // what comparing two blocks gives
};

// No vector value crosses a call: how one is passed depends on whether AVX is enabled, and the
// helpers are inlined into both copies of each loop.
template <class Block>
[[gnu::always_inline]] inline void Load(Block& v, const char* p) {
    std::memcpy(&v, p, sizeof v);
}

// Whether any byte of a comparison's result is set: the halves of a wide result ORed, then one
// byte-mask instruction where the processor has it (a horizontal OR of the words costs more
// than all the comparisons before it).
template <class Mask>
[[gnu::always_inline]] inline bool Any(const Mask& m) {
    if constexpr (sizeof m > 16) {
        typename Vectors<sizeof m / 2>::Mask low, high;
        std::memcpy(&low, &m, sizeof low);
        std::memcpy(&high, reinterpret_cast<const char*>(&m) + sizeof low, sizeof high);
        return Any(low | high);
    } else {
#if defined(__SSE2__)
        if constexpr (sizeof m == 16) return _mm_movemask_epi8(reinterpret_cast<__m128i>(m)) != 0;
#endif
        uint64_t words[sizeof m / 8];
        std::memcpy(words, &m, sizeof m);
        uint64_t all = 0;
        for (uint64_t w : words) all |= w;
        return all != 0;
    }
}

// Whether the byte at `i` breaks a run of plain lines.
[[gnu::always_inline]] inline bool IsSpecialAt(std::string_view w, size_t i) {
    if (static_cast<unsigned char>(w[i]) > Comma) return false;  // every byte of interest is at most 44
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
template <size_t Width>
[[gnu::always_inline]] inline void MarkSpecialPairs(const char* p, typename Vectors<Width>::Mask& flags) {
    typename Vectors<Width>::Block before, at;
    Load(before, p - 1);
    Load(at, p);
    flags |= ((before == Cr) ^ (at == Lf)) | ((before == Lf) & ((at | 2) == Quote)) | (at == Comma) | (at == Tab) |
             (at == CtrlZ);
}

// Whether any pair in the Step bytes from p breaks the run (the two halves written out: the
// compiler does not unroll so short a loop, and the branch is the costly part).
template <size_t Width>
[[gnu::always_inline]] inline bool AnySpecialPair(const char* p) {
    typename Vectors<Width>::Mask flags{};
    MarkSpecialPairs<Width>(p, flags);
    MarkSpecialPairs<Width>(p + Width, flags);
    return Any(flags);
}

// The first special byte at or after i - 1, for i >= 1.
template <size_t Width>
[[gnu::always_inline]] inline size_t FirstSpecialFromBody(std::string_view w, size_t i) {
    const size_t n = w.size();
    constexpr size_t Step = Vectors<Width>::Step;
    while (i + Step <= n && !AnySpecialPair<Width>(w.data() + i)) i += Step;
    // The flagged pairs, or the last bytes, one by one.
    for (size_t j = i - 1; j < n; ++j) {
        if (IsSpecialAt(w, j)) return j;
    }
    return NoLine;
}

// A line of the identity's length may follow the line feed at `p`: the byte after that line
// is a carriage return, and the probed byte agrees (for the empty identity the probe is that
// carriage return).
struct Candidates {
    size_t length;
    size_t probe;
    unsigned char probeByte;
};

Candidates CandidatesOf(const LineSearch& search) {
    const std::string_view id = search.identity;
    return {id.size(), search.probe, static_cast<unsigned char>(id.empty() ? Cr : id[search.probe])};
}

bool IsCandidate(const char* p, const Candidates& c) {
    return p[0] == Lf && p[c.length + 1] == Cr && static_cast<unsigned char>(p[1 + c.probe]) == c.probeByte;
}

// Marks, as MarkSpecialPairs does, the special pairs and also the candidates at p to p + Width - 1.
template <size_t Width>
[[gnu::always_inline]] inline void MarkSpecialsAndCandidates(const char* p, const Candidates& c,
                                                             typename Vectors<Width>::Mask& flags) {
    typename Vectors<Width>::Block before, at, end, probed;
    Load(before, p - 1);
    Load(at, p);
    Load(end, p + c.length + 1);
    Load(probed, p + 1 + c.probe);
    const typename Vectors<Width>::Mask lf = at == Lf;
    flags |= ((before == Cr) ^ lf) | ((before == Lf) & ((at | 2) == Quote)) | (at == Comma) | (at == Tab) |
             (at == CtrlZ) | (lf & (end == Cr) & (probed == c.probeByte));
}

// Compares a whole line with the identity; where they differ becomes the probe.
bool IsIdentity(const char* line, LineSearch& search) {
    const std::string_view id = search.identity;
    const auto differ = std::mismatch(id.begin(), id.end(), line).first;
    if (differ == id.end()) return true;
    search.probe = static_cast<size_t>(differ - id.begin());
    return false;
}

// Just past the line end whose carriage return is at `cr`: with its line feed when one follows.
size_t PastLineEnd(std::string_view w, size_t cr) { return cr + 1 < w.size() && w[cr + 1] == Lf ? cr + 2 : cr + 1; }

struct Scanned {
    size_t special = NoLine;
    size_t match = NoLine;
    size_t next = 1;  // the first pair not yet looked at
};

// Looks at the byte at q: a special byte ends the scan there; a line feed that starts a
// candidate line (looked for only when `candidate`) is compared with the identity, and a match
// ends the scan too. Tells whether the scan ends at q.
bool Resolve(std::string_view w, size_t q, bool candidate, LineSearch& search, Candidates& c, Scanned& scanned) {
    if (IsSpecialAt(w, q)) {
        scanned.special = q;
        return true;
    }
    if (!candidate || !IsCandidate(w.data() + q, c)) return false;
    if (IsIdentity(w.data() + q + 1, search)) {
        scanned.match = PastLineEnd(w, q + c.length + 1);
        return true;
    }
    c = CandidatesOf(search);
    return false;
}

// The first step from i on whose bytes hold a special pair or a candidate, or the first step
// for which a candidate would need bytes beyond n. No call is made inside, so the compared
// bytes stay in registers.
template <size_t Width>
[[gnu::always_inline]] inline size_t NextFlaggedStep(const char* p, size_t n, size_t i, const Candidates& c) {
    constexpr size_t Step = Vectors<Width>::Step;
    for (; i + c.length + 1 + Step <= n; i += Step) {
        typename Vectors<Width>::Mask flags{};
        MarkSpecialsAndCandidates<Width>(p + i, c, flags);
        MarkSpecialsAndCandidates<Width>(p + i + Width, c, flags);
        if (Any(flags)) break;
    }
    return i;
}

// The special bytes and the lines that are the identity, together, for as long as the bytes
// that a candidate needs lie within w; `next` finds the next step that needs a look.
template <size_t Step, class Next>
[[gnu::always_inline]] inline Scanned ScanWithCandidatesBody(std::string_view w, LineSearch& search, Next next) {
    const size_t n = w.size();
    Candidates c = CandidatesOf(search);
    Scanned scanned;
    size_t i = next(w.data(), n, 1, c);
    while (i + c.length + 1 + Step <= n) {
        for (size_t q = i - 1; q < i + Step; ++q) {
            if (Resolve(w, q, q >= i, search, c, scanned)) return scanned;
        }
        i = next(w.data(), n, i + Step, c);
    }
    scanned.next = i;
    return scanned;
}

template <size_t Width>
[[gnu::always_inline]] inline Scanned ScanWithCandidatesBody(std::string_view w, LineSearch& search) {
    return ScanWithCandidatesBody<Vectors<Width>::Step>(w, search, NextFlaggedStep<Width>);
}

#ifdef VOSK_AVX2_COPY
[[gnu::target("avx2")]] size_t FirstSpecialFromAvx2(std::string_view w, size_t i) {
    return FirstSpecialFromBody<32>(w, i);
}
[[gnu::target("avx2")]] Scanned ScanWithCandidatesAvx2(std::string_view w, LineSearch& search) {
    return ScanWithCandidatesBody<32>(w, search);
}
bool HasAvx2() {
    // What the C library found at start where it can tell, else the compiler's own probe.
#ifdef VOSK_AVX2_FROM_LIBC
    static const bool avx2 = CPU_FEATURE_ACTIVE(AVX2);
#else
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    return avx2;
}
#endif

ScanCopy chosenForTests = ScanCopy::Automatic;

#ifdef VOSK_AVX2_COPY
// Whether the AVX2 copy runs: the one a test chose, else the best this processor has.
bool RunAvx2() { return chosenForTests == ScanCopy::Automatic ? HasAvx2() : chosenForTests == ScanCopy::Avx2; }
#endif

size_t FirstSpecialFrom(std::string_view w, size_t i) {
#ifdef VOSK_AVX2_COPY
    if (RunAvx2()) return FirstSpecialFromAvx2(w, i);
#endif
    return FirstSpecialFromBody<16>(w, i);
}

Scanned ScanWithCandidates(std::string_view w, LineSearch& search) {
#ifdef VOSK_AVX2_COPY
    if (RunAvx2()) return ScanWithCandidatesAvx2(w, search);
#endif
    return ScanWithCandidatesBody<16>(w, search);
}

// The lines that end before `end`, whole.
size_t LinesBefore(std::string_view bytes, size_t end) {
    end = std::min(end, bytes.size());
    const size_t lastLf = end == 0 ? NoLine : bytes.rfind(Lf, end - 1);
    return lastLf == NoLine ? 0 : lastLf + 1;
}

}  // namespace

bool CanRunScanCopy(ScanCopy copy) {
    switch (copy) {
        case ScanCopy::Automatic:
        case ScanCopy::Baseline:
            return true;
        case ScanCopy::Avx2:
#ifdef VOSK_AVX2_COPY
            return HasAvx2();
#else
            return false;
#endif
    }
    return false;
}

void ChooseScanCopyForTests(ScanCopy copy) { chosenForTests = copy; }

LineSearch StartLineSearch(std::string_view identity) {
    LineSearch search;
    search.identity = identity;
    constexpr std::string_view NeverInLine = ",\t\r\n\x1a";
    search.possible = identity.find_first_of(NeverInLine) == std::string_view::npos &&
                      (identity.empty() || (identity[0] != Blank && identity[0] != Quote));
    search.probe = identity.empty() ? 0 : identity.size() - 1;
    return search;
}

PlainLines ScanPlainLines(std::string_view bytes, LineSearch& search) {
    const std::string_view id = search.identity;
    const size_t n = bytes.size();
    PlainLines plain;
    // The first line has no line feed before it and needs no check: its bytes are the
    // identity's, which hold no special byte.
    if (search.possible && n > id.size() && bytes.substr(0, id.size()) == id && bytes[id.size()] == Cr) {
        plain.match = PastLineEnd(bytes, id.size());
        return plain;
    }
    if (n == 0) return plain;
    if (IsSpecialAt(bytes, 0)) {
        plain.special = 0;
        return plain;
    }
    Scanned scanned;
    if (search.possible) scanned = ScanWithCandidates(bytes, search);
    if (scanned.match == NoLine && scanned.special == NoLine) {
        // The last bytes: the special byte first, then the candidates before it.
        const size_t from = scanned.next;
        scanned.special = FirstSpecialFrom(bytes, from);
        const size_t last = std::min(scanned.special, n > id.size() + 1 ? n - id.size() - 1 : 0);
        Candidates c = CandidatesOf(search);
        for (size_t q = from; search.possible && q < last && scanned.match == NoLine; ++q) {
            if (!IsCandidate(bytes.data() + q, c)) continue;
            if (IsIdentity(bytes.data() + q + 1, search)) scanned.match = PastLineEnd(bytes, q + id.size() + 1);
            c = CandidatesOf(search);
        }
    }
    plain.match = scanned.match;
    plain.special = scanned.special;
    plain.length = LinesBefore(bytes, scanned.special);
    return plain;
}

PlainLines MeasurePlainLines(std::string_view bytes) {
    LineSearch none;
    return ScanPlainLines(bytes, none);
}

}  // namespace common
