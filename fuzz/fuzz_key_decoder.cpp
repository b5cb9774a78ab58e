// The terminal key decoder. Two ways to read the input, chosen by its first byte:
//  - keys: the bytes choose keys from a table of what terminals send (and ASCII and UTF-8
//    characters); the decoder must give exactly their PC codes, nothing lost or added;
//  - bytes: any bytes at all; the decoder holds a bounded number of them, gives no more
//    codes than bytes, gives 0 only before a scan code of the table, and after the Escape
//    time-out holds nothing, so the next key comes through alone.
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/testing/internals.h"

namespace kb = platform::keyboard;

namespace {

struct TerminalKey {
    std::string_view bytes;
    std::vector<uint8_t> codes;
};

const std::vector<TerminalKey>& Keys() {
    static const std::vector<TerminalKey> keys = {
        {"\x1b[A", {0, 72}},   {"\x1b[B", {0, 80}},   {"\x1b[C", {0, 77}},    {"\x1b[D", {0, 75}},
        {"\x1bOA", {0, 72}},   {"\x1bOB", {0, 80}},   {"\x1bOC", {0, 77}},    {"\x1bOD", {0, 75}},
        {"\x1b[H", {0, 71}},   {"\x1bOH", {0, 71}},   {"\x1b[1~", {0, 71}},   {"\x1b[7~", {0, 71}},
        {"\x1b[F", {0, 79}},   {"\x1bOF", {0, 79}},   {"\x1b[4~", {0, 79}},   {"\x1b[8~", {0, 79}},
        {"\x1b[2~", {0, 82}},  {"\x1b[3~", {0, 83}},  {"\x1b[5~", {0, 73}},   {"\x1b[6~", {0, 81}},
        {"\x1b[1;5A", {0, 72}}, {"\x1b[1;2D", {0, 75}}, {"\x1b[3;5~", {0, 83}}, {"\x1b[5;3~", {0, 73}},
        {"\x1b[11~", {0, 59}}, {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}},  {"\x1b[21~", {0, 68}},
        {"\x1b[23~", {0, 133}}, {"\x1b[24~", {0, 134}}, {"\x1bOP", {0, 59}},   {"\x1bOS", {0, 62}},
        {"\x1b[Z", {0, 15}},   {"\x1b[[A", {0, 59}},  {"\x1b[[E", {0, 63}},   {"\x1bOM", {13}},
        {"\x1bOp", {'0'}},     {"\x1bOy", {'9'}},     {"\x1bOk", {'+'}},      {"\x1b[2^", {0, 82}},
        {"\x7f", {8}},         {"\x08", {8}},         {"\r", {13}},           {"\t", {9}},
        {"\x1bx", {'x'}},      {"\x1b" "1", {'1'}},
    };
    return keys;
}

const std::set<uint8_t>& ScanCodes() {
    static const std::set<uint8_t> scans = {15, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72,
                                            73, 75, 77, 79, 80, 81, 82, 83, 133, 134};
    return scans;
}

void Feed(kb::Decoder& decoder, std::string_view bytes, kb::DecodeOutput& out) {
    for (char c : bytes) DecodeByte(decoder, static_cast<uint8_t>(c), out);
}

std::string Show(const std::deque<uint8_t>& codes) {
    std::string text;
    for (uint8_t c : codes) text += std::to_string(c) + " ";
    return text;
}

// Keys chosen by the input: each byte picks a table key, a character or a lone Escape; bit 7
// of a choice lets the Escape time-out pass after the key.
void CheckKeys(fuzz::Input in) {
    kb::Decoder decoder;
    kb::DecodeOutput out;
    std::deque<uint8_t> expected;
    const std::vector<TerminalKey>& keys = Keys();
    while (in.size > 0) {
        const uint8_t choice = in.Byte();
        const uint8_t which = choice & 0x7F;
        bool pause = (choice & 0x80) != 0;
        if (which < keys.size()) {
            Feed(decoder, keys[which].bytes, out);
            expected.insert(expected.end(), keys[which].codes.begin(), keys[which].codes.end());
        } else if (which < 100) {
            // A printable ASCII character, or one of codes 128-255 typed as UTF-8.
            const uint8_t code = in.Byte();
            const uint8_t c = code >= 128 ? code : static_cast<uint8_t>(' ' + code % 95);
            Feed(decoder, c >= 128 ? platform::cp437::ToUtf8(c) : std::string_view(reinterpret_cast<const char*>(&c), 1),
                 out);
            expected.push_back(c);
        } else {
            DecodeByte(decoder, 27, out);  // the Escape key: complete only after the pause
            expected.push_back(27);
            pause = true;
        }
        if (pause) DecodeTimeout(decoder, out);
    }
    DecodeTimeout(decoder, out);
    FUZZ_CHECK(out.codes == expected, "codes %s, keys typed %s", Show(out.codes).c_str(), Show(expected).c_str());
}

void CheckBytes(std::string_view bytes) {
    kb::Decoder decoder;
    kb::DecodeOutput out;
    for (char c : bytes) {
        DecodeByte(decoder, static_cast<uint8_t>(c), out);
        FUZZ_CHECK(decoder.pending.size() <= 40, "%zu bytes held", decoder.pending.size());
    }
    DecodeTimeout(decoder, out);
    FUZZ_CHECK(decoder.pending.empty(), "%zu bytes held after the time-out", decoder.pending.size());
    FUZZ_CHECK(out.codes.size() <= bytes.size(), "%zu codes from %zu bytes", out.codes.size(), bytes.size());
    for (std::size_t i = 0; i < out.codes.size(); ++i) {
        if (out.codes[i] != 0) continue;
        FUZZ_CHECK(i + 1 < out.codes.size() && ScanCodes().count(out.codes[i + 1]) == 1,
                   "a 0 not followed by a known scan code: %s", Show(out.codes).c_str());
        ++i;
    }
    const std::size_t before = out.codes.size();
    DecodeByte(decoder, 'q', out);
    FUZZ_CHECK(out.codes.size() == before + 1 && out.codes.back() == 'q', "a key after the time-out was not alone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    fuzz::Input in{bytes, size};
    if (in.Byte() & 1) {
        CheckKeys(in);
    } else {
        CheckBytes(in.Rest());
    }
    return 0;
}
