/*
 * Answers questions about DOS names, and about this program's own path, without running or
 * changing anything. Each check resolves the name first and hands on any error from that, then
 * looks at the host file itself.
 */
#include "platform/program_query.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/internal/dos_names.h"
#include "platform/internal/host_process.h"

namespace platform {

DosError CheckRunnable(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    if (host.error != DosError::None) return host.error;
    struct stat st {};
    if (!host.exists || stat(host.path.c_str(), &st) != 0) return DosError::FileNotFound;
    return host::MayRun(host.path) ? DosError::None : DosError::AccessDenied;
}

std::string ProgramHostPath() {
    char buffer[PATH_MAX];
    // readlink adds no closing zero, so the string is built from the returned count; a failure
    // gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace platform

namespace platform {

DosError CheckDirectory(std::string_view dosName) {
    const HostName host = ResolveDosName(dosName);
    if (host.error != DosError::None) return host.error;
    struct stat st {};
    if (stat(host.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosError::PathNotFound;
    return DosError::None;
}

}  // namespace platform
