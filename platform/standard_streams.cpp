// The DOS standard output handle, the failure line on standard error, and the end of the
// program: the same on every system; the backend only writes the bytes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"

namespace platform {

void ExitProgram(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

// The text goes where the screen's cursor is, as DOS writes it, so the screen is drawn
// first; afterwards nothing is drawn over it.
void WriteStdout(std::string_view bytes) {
    std::fflush(stdout);
    screen::Present();
    backend::WriteStandard(backend::StandardStream::Output, bytes);
    terminal::KeepWhatIsShown();
}

void ReportFailure(std::string_view line) {
    if (terminal::Available()) return;
    std::fflush(stderr);
    std::string text(line);
    text += backend::StandardLineEnd();
    backend::WriteStandard(backend::StandardStream::Error, text);
}

}  // namespace platform
