// The DOS standard output handle, the failure line on standard error, and the end of the
// program: the same on every system; the backend only writes the bytes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/internal/backend.h"
#include "platform/process.h"
#include "platform/program_query.h"
#include "platform/internal/local_screen.h"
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
    local_screen::KeepWhatIsShown();
}

void WriteStderr(std::string_view bytes) {
    std::fflush(stderr);
    backend::WriteStandard(backend::StandardStream::Error, bytes);
}

namespace {

// "VOSKMNT" for a program at /srv/bbs/DOORS/VOSK/VOSKMNT.EXE: its file name without the
// extension, in upper case.
std::string ProgramName() {
    std::string name = ProgramHostPath();
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

}  // namespace

void ReportFailure(std::string_view line) {
    if (local_screen::Available()) return;
    std::fflush(stderr);
    const std::string name = ProgramName();
    std::string text = name.empty() ? std::string() : name + ": ";
    text += line;
    text += backend::StandardLineEnd();
    backend::WriteStandard(backend::StandardStream::Error, text);
}

}  // namespace platform
