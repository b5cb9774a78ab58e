/*
 * Builds repeatable pseudo-random text in two parallel encodings, one for the colour engine and
 * one for a terminal. MakeAnsiStream draws tokens from a seeded Maker, and a token carries both
 * spellings, so entry i of either chunk list covers the same tokens. Only foreground and
 * background colour codes are spelled differently; words, sequences, tabs and line ends are the
 * same bytes in both.
 */
#include "bench/ansi_stream.h"

#include <array>
#include <random>
#include <string_view>

#include "console/color_engine.h"
#include "platform/pc_ansi_colors.h"

namespace bench {
namespace {

// Bounds the engine text only. The matching terminal chunk may be longer, since a two-byte colour
// code becomes a sequence of at least five bytes.
constexpr std::size_t ChunkLimit = 255;
constexpr std::string_view ForegroundCodes = "1234567890!@#$%*b";

// The SGR sequence that gives a terminal the colour of one colour code.
std::string ForegroundSgr(char code) {
    // ForegroundCode numbers this one 16 or more to mean blinking, which the split below would
    // take for a bright colour, losing the blink.
    if (code == 'b') return "\x1b[5;31m";
    const int colour = console::ForegroundCode(code);
    const int base = colour >= 8 ? 90 : 30;
    return "\x1b[" + std::to_string(base + platform::AnsiFromPc(static_cast<unsigned>(colour))) + "m";
}

struct Token {
    std::string engine;  // as the colour engine takes it
    std::string ansi;    // as a terminal takes it
};

struct Maker {
    std::mt19937 random;
    explicit Maker(unsigned seed) : random(seed) {}

    // Both ends are included. The draws share one generator, so adding or reordering a draw
    // changes the tokens that follow for the same seed.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    Token Word() {
        std::string word;
        const int length = Pick(1, 10);
        for (int i = 0; i < length; ++i) word += static_cast<char>(Pick(0, 3) == 0 ? Pick('A', 'Z') : Pick('a', 'z'));
        word += ' ';
        return {word, word};
    }

    Token ColourCode() {
        const char code = ForegroundCodes[static_cast<std::size_t>(Pick(0, ForegroundCodes.size() - 1))];
        return {std::string("`") + code, ForegroundSgr(code)};
    }

    Token BackgroundCode() {
        const int colour = Pick(0, 7);
        return {"`r" + std::to_string(colour), "\x1b[" + std::to_string(40 + platform::AnsiFromPc(static_cast<unsigned>(colour))) + "m"};
    }

    Token Sgr() {
        static constexpr std::array<std::string_view, 8> Params = {"0", "1;33", "0;44", "34", "1", "0;1;37", "5;31", "32;40"};
        const std::string s = "\x1b[" + std::string(Params[static_cast<std::size_t>(Pick(0, Params.size() - 1))]) + "m";
        return {s, s};
    }

    Token Cursor() {
        std::string s;
        switch (Pick(0, 5)) {
            case 0: s = "\x1b[" + std::to_string(Pick(1, 25)) + ";" + std::to_string(Pick(1, 80)) + "H"; break;
            case 1: s = "\x1b[" + std::to_string(Pick(1, 5)) + "A"; break;
            case 2: s = "\x1b[" + std::to_string(Pick(1, 5)) + "B"; break;
            case 3: s = "\x1b[" + std::to_string(Pick(1, 9)) + (Pick(0, 1) != 0 ? "C" : "D"); break;
            case 4: s = "\x1b[K"; break;
            default: s = Pick(0, 1) != 0 ? "\x1b[s" : "\x1b[u"; break;
        }
        return {s, s};
    }

    Token Next() {
        // The bounds are cumulative, out of 10,000: a roll of 7300 passes 7200 and falls under
        // 7400, so background codes make up 2%. Clearing the screen gets just the last five rolls.
        const int roll = Pick(0, 9999);
        if (roll < 6000) return Word();
        if (roll < 7200) return ColourCode();
        if (roll < 7400) return BackgroundCode();
        if (roll < 8400) return Sgr();
        if (roll < 9300) return Cursor();
        if (roll < 9900) return {"\r\n", "\r\n"};
        if (roll < 9995) return {"\t", "\t"};
        return {"\x1b[2J", "\x1b[2J"};
    }
};

}  // namespace

AnsiStream MakeAnsiStream(std::size_t totalBytes, unsigned seed) {
    AnsiStream stream;
    Maker maker(seed);
    std::string chunk;
    std::string ansiChunk;
    auto flush = [&] {
        // Sizes are added before the moves, which leave the strings with unspecified contents; the
        // clears then make them empty for the next chunk.
        stream.bytes += chunk.size();
        stream.ansiBytes += ansiChunk.size();
        stream.chunks.push_back(std::move(chunk));
        stream.ansiChunks.push_back(std::move(ansiChunk));
        chunk.clear();
        ansiChunk.clear();
    };
    while (stream.bytes + chunk.size() < totalBytes) {
        Token token = maker.Next();
        // With 250 bytes held, a six-byte token would make 256, so the chunk is closed first and
        // the token opens the next one whole.
        if (chunk.size() + token.engine.size() > ChunkLimit) flush();
        chunk += token.engine;
        ansiChunk += token.ansi;
    }
    if (!chunk.empty()) flush();
    return stream;
}

}  // namespace bench
