// HOLDFILE <dos-or-host-name> <open-mode-hex> <milliseconds>: holds a file open with a DOS
// access and sharing code, so that tests can meet another program's sharing modes. With
// "lock" (or "lockN") in place of the mode it holds the programs' exclusive lock 0 (or N) of
// the name's directory instead. Prints "held" once it holds the file or lock; exits 0, or with the DOS error code
// when the open or lock fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"

namespace {

void SayHeldAndWait(unsigned long ms) {
    std::printf("held\n");
    std::fflush(stdout);
    usleep(static_cast<useconds_t>(ms % 1000) * 1000);
    sleep(static_cast<unsigned>(ms / 1000));
}

int HoldLock(const std::string& name, uint16_t number, unsigned long ms) {
    const platform::DosResult<platform::LockToken> lock = platform::AcquireExclusiveLock(name, number);
    if (!lock.ok()) {
        std::fprintf(stderr, "HOLDFILE: lock of %s failed with %d\n", name.c_str(), platform::Code(lock.Error()));
        return platform::Code(lock.Error());
    }
    SayHeldAndWait(ms);
    platform::ReleaseLock(lock.Value());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::StartProcess(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: HOLDFILE <name> <open-mode-hex>|lock[N] <milliseconds>\n");
        return 1;
    }
    std::string name = argv[1];
    if (!name.empty() && name[0] == '/') name = platform::DosPathOf(name);
    const unsigned long ms = std::strtoul(argv[3], nullptr, 10);
    const std::string how = argv[2];
    if (how.starts_with("lock")) return HoldLock(name, static_cast<uint16_t>(std::strtoul(how.c_str() + 4, nullptr, 10)), ms);
    const auto mode = static_cast<uint8_t>(std::strtoul(argv[2], nullptr, 16));
    platform::DosResult<platform::DosHandle> h = platform::DosOpen(name, mode);
    if (!h.ok()) {
        std::fprintf(stderr, "HOLDFILE: open of %s failed with %d (extended %d)\n", name.c_str(),
                     platform::Code(h.Error()), platform::Code(h.Failure().extended));
        return platform::Code(h.Error());
    }
    SayHeldAndWait(ms);
    (void)platform::DosClose(h.Value());  // held only to be released: nothing was written
    return 0;
}
