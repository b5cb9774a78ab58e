#include "platform/testing/hooks.h"

#include <csignal>

#include <sys/resource.h>

namespace platform {

void LimitFileSize(uint32_t bytes) {
    // Without this the host would end the process at the first write past the limit.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = bytes;
    limit.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace platform
