// 4Bh: the checks before a program is run, and the screen handed over to it.
#include "platform/internal/dos_names.h"
#include "platform/internal/host_files.h"
#include "platform/internal/host_process.h"
#include "platform/process.h"
#include "platform/internal/local_screen.h"
#include "platform/text_screen.h"

#include <cstdio>

namespace platform {

namespace {

DosResult<int> Refused(DosError error) { return {0, RecordDosError(error)}; }

}  // namespace

DosResult<int> RunProgram(std::string_view program, std::string_view commandTail) {
    const size_t cr = commandTail.find('\r');
    if (cr != std::string_view::npos) commandTail = commandTail.substr(0, cr);
    const host::Resolved r = host::Resolve(program);
    if (r.error != DosError::None) return Refused(r.error);
    if (r.parts.empty() || !r.entry.named || !r.entry.exists) return Refused(DosError::FileNotFound);
    if (r.entry.directory || r.entry.refused || !host::MayRun(r.path)) return Refused(DosError::AccessDenied);
    std::fflush(nullptr);
    // The child gets the terminal or console in its own mode, with our last screen drawn on
    // it; what it leaves there stays when it ends.
    screen::Present();
    local_screen::Release();
    const DosResult<int> code = host::Run(r.path, program, commandTail);
    if (!code.ok()) return Refused(code.Error());
    return code;
}

}  // namespace platform
