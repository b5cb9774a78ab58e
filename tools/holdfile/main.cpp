// HOLDFILE <dos-or-host-name> <open-mode-hex> <milliseconds>: holds a file open with a DOS
// access and sharing code, so that tests can meet another program's sharing modes. Prints
// "held" once the file is open; exits 0, or with the DOS error code when the open fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    platform::StartProcess(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: HOLDFILE <name> <open-mode-hex> <milliseconds>\n");
        return 1;
    }
    std::string name = argv[1];
    if (!name.empty() && name[0] == '/') name = platform::DosPathOf(name);
    const auto mode = static_cast<uint8_t>(std::strtoul(argv[2], nullptr, 16));
    const unsigned long ms = std::strtoul(argv[3], nullptr, 10);
    platform::DosResult<platform::DosHandle> h = platform::DosOpen(name, mode);
    if (!h.ok()) {
        std::fprintf(stderr, "HOLDFILE: open of %s failed with %d (extended %d)\n", name.c_str(),
                     platform::Code(h.error), platform::Code(platform::DosExtendedError()));
        return platform::Code(h.error);
    }
    std::printf("held\n");
    std::fflush(stdout);
    usleep(static_cast<useconds_t>(ms % 1000) * 1000);
    sleep(static_cast<unsigned>(ms / 1000));
    (void)platform::DosClose(h.value);  // held only to be released: nothing was written
    return 0;
}
