/* The yardstick for the gate's scan: a static C program that reads a file in 64 KiB blocks
 * and looks for "\r\n<text>\r\n" in it with memmem, keeping the end of each block for the
 * next. Exit code 0 when found, 1 when not.
 *
 *   memmem_scan FILE TEXT */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { Block = 64 * 1024, MaxText = 256 };

int main(int argc, char **argv) {
    static char buffer[MaxText + 4 + Block];
    char needle[MaxText + 4];
    if (argc != 3 || strlen(argv[2]) >= MaxText) return 2;
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 2;
    const size_t n = (size_t)snprintf(needle, sizeof needle, "\r\n%s\r\n", argv[2]);
    size_t kept = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer + kept, Block);
        if (got <= 0) return 1;
        const size_t have = kept + (size_t)got;
        if (memmem(buffer, have, needle, n) != NULL) return 0;
        kept = have < n - 1 ? have : n - 1;
        memmove(buffer, buffer + have - kept, kept);
    }
}
