#pragma once
// Which real paths name the system's own directories on POSIX, never a board's.
#include "platform/internal/private.h"

#include <string_view>

namespace platform::posix {

// The root; each directory the file-system hierarchy names at the top (/bin, /boot, /dev,
// /etc, /home, /lib, /lib32, /lib64, /libx32, /media, /mnt, /opt, /proc, /root, /run,
// /sbin, /srv, /sys, /tmp, /usr, /var); everything directly in /usr or /var; the
// hierarchy's directories in /usr/local (bin, etc, games, include, lib, lib64, libexec,
// man, sbin, share, src); and everything inside /bin, /boot, /dev, /etc, /lib*, /proc,
// /sbin, /sys and /usr but /usr/local. `realPath` is absolute, with no link, "." or "..".
bool IsSystemPath(std::string_view realPath);

}  // namespace platform::posix
