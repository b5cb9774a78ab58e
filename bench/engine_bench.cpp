// The colour-code and ANSI engine writing into the 80x25 text screen, against libvterm
// keeping a screen of the same size, on the same 10 MB stream.
#include <benchmark/benchmark.h>

extern "C" {
#include <vterm.h>
}

#include <cstdlib>
#include <vector>

#include "bench/ansi_stream.h"
#include "console/color_engine.h"
#include "platform/testing/hooks.h"
#include "platform/text_screen.h"
#include "support/pstring.h"

namespace {

constexpr std::size_t StreamBytes = 10'000'000;

const bench::AnsiStream& Stream() {
    static const bench::AnsiStream stream = bench::MakeAnsiStream(StreamBytes, 1996);
    return stream;
}

// The engine takes its texts as the installer hands them over, already 255-byte strings.
const std::vector<support::PString>& EngineTexts() {
    static const std::vector<support::PString> texts(Stream().chunks.begin(), Stream().chunks.end());
    return texts;
}

void ColorEngine(benchmark::State& state) {
    platform::local_screen::UseNoTerminal();
    const auto& texts = EngineTexts();
    for (auto _ : state) {
        for (const support::PString& text : texts) console::WriteColor(text);
        benchmark::DoNotOptimize(platform::screen::CellAt(1, 1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void FeedVterm(benchmark::State& state, const std::vector<std::string>& chunks, std::size_t bytes) {
    VTerm* vt = vterm_new(platform::ScreenRows, platform::ScreenColumns);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        for (const std::string& chunk : chunks) vterm_input_write(vt, chunk.data(), chunk.size());
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
        benchmark::DoNotOptimize(cell);
    }
    vterm_free(vt);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Colour codes written as the SGR sequences of the same colours: the same screen work.
void LibvtermAnsi(benchmark::State& state) { FeedVterm(state, Stream().ansiChunks, Stream().ansiBytes); }

// The very bytes the engine takes (colour codes are plain text to libvterm).
void LibvtermSameBytes(benchmark::State& state) { FeedVterm(state, Stream().chunks, Stream().bytes); }

}  // namespace

BENCHMARK(ColorEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(LibvtermAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(LibvtermSameBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
