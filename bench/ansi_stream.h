#pragma once
// A deterministic stream of what the installer sends through the colour engine: words,
// colour codes, ANSI colour and cursor sequences, tabs and line ends. It comes in chunks
// of at most 255 bytes (the engine's text limit), never splitting a code or a sequence.
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct AnsiStream {
    std::vector<std::string> chunks;      // as the colour engine takes them
    std::vector<std::string> ansiChunks;  // the same, each colour code written as its SGR sequence
    std::size_t bytes = 0;                // total of `chunks`
    std::size_t ansiBytes = 0;            // total of `ansiChunks`
};

AnsiStream MakeAnsiStream(std::size_t totalBytes, unsigned seed);

}  // namespace bench
