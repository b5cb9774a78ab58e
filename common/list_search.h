#pragma once
// A search of the played-today list that finds a line without reading it field by field.
//
// A run of whole lines that holds none of the bytes the field rules treat specially reads as
// one entry per line: each line is its bytes up to CR LF. In such a run an identity is an
// entry exactly when it stands alone on a line, so one pass, sixteen or thirty-two bytes at a
// time, checks the run and looks for that line; only what lies outside such runs needs the
// field rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace common {

constexpr size_t NoLine = std::string_view::npos;

struct PlainLines {
    size_t length = 0;        // the whole plain lines at the start: 0, or just past a line feed
    size_t special = NoLine;  // the first byte that breaks the run, or NoLine when none does
    size_t match = NoLine;    // just past the line end of the first line that is the identity
                              // (its carriage return, and the line feed after it if there is one)
};

// The identity looked for in plain lines.
struct LineSearch {
    std::string_view identity;
    bool possible = false;  // false when no plain line can be the identity
    size_t probe = 0;       // the byte tested before a whole line is compared; it moves to where
                            // the last line of the same length differed, so a list of similar
                            // names soon stops offering candidates
};
LineSearch StartLineSearch(std::string_view identity);

// Scans the plain lines at the start of `bytes`, which begin where a field read would, and
// searches them for the identity in the same pass. A plain line is its bytes and CR LF: no
// comma, tab, byte 26, carriage return or line feed among its bytes, and no blank or double
// quote as its first byte. A carriage return as the very last byte is not special: its line is
// simply not whole yet. The identity matches a line that is its bytes and a carriage return
// after plain lines, whatever follows (so also the last, unfinished line); the scan stops
// there, and only `match` counts.
PlainLines ScanPlainLines(std::string_view bytes, LineSearch& search);

// The same scan without an identity.
PlainLines MeasurePlainLines(std::string_view bytes);

// The copies of the scan's vector loops: the baseline one (16 bytes at a time) runs on every
// processor, the AVX2 one (32) on x86-64 processors that have AVX2. The best one that the
// processor can run is chosen, unless a test has chosen one.
enum class ScanCopy : uint8_t { Automatic, Baseline, Avx2 };
// Whether this build has the copy and this processor can run it.
bool CanRunScanCopy(ScanCopy copy);
// For tests only: every later scan runs `copy`, which must be one that CanRunScanCopy allows.
void ChooseScanCopyForTests(ScanCopy copy);

}  // namespace common
