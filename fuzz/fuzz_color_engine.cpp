// The colour-code and ANSI engine writing into the text screen: texts of any bytes, one
// after another (the engine keeps state between them), never put the cursor off the
// screen, never read outside the text (the sanitizers watch), and never gather a sequence
// longer than a string holds.
//
// Input: a run of texts, each a kind byte (odd: WriteColorLn, even: WriteColor), a length
// byte and that many bytes.
#include "console/color_engine.h"
#include "fuzz/fuzz_support.h"
#include "platform/testing/hooks.h"
#include "platform/text_screen.h"

namespace screen = platform::screen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    static const bool ready = [] {
        platform::local_screen::UseNoTerminal();
        return true;
    }();
    (void)ready;
    screen::SetAttribute(0x07);
    screen::Clear();
    console::Engine() = console::EngineState{};

    fuzz::Input in{bytes, size};
    while (in.size > 0) {
        const uint8_t kind = in.Byte();
        const std::size_t length = std::min<std::size_t>(in.Byte(), in.size);
        support::PString text(std::string_view(reinterpret_cast<const char*>(in.data), length));
        in.data += length;
        in.size -= length;
        if (kind & 1) {
            console::WriteColorLn(text);
        } else {
            console::WriteColor(text);
        }
        const int column = screen::CursorColumn();
        const int row = screen::CursorRow();
        FUZZ_CHECK(column >= 1 && column <= platform::ScreenColumns && row >= 1 && row <= platform::ScreenRows,
                   "cursor at column %d, row %d", column, row);
        const console::EngineState& engine = console::Engine();
        FUZZ_CHECK(engine.sequence.size() <= 255, "sequence of %zu characters", engine.sequence.size());
        FUZZ_CHECK(engine.currentFg >= 0 && engine.currentFg <= 7, "current foreground %d", engine.currentFg);
    }
    return 0;
}
