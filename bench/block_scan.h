/* The yardsticks' scan (c_gate.c, memmem_scan.c): whether "\r\n<text>\r\n" is in what `fd`
 * reads from here on, read in 64 KiB blocks with memmem, keeping the end of each block for
 * the next. 1 when found, 0 when not or when a read fails. `text` is shorter than
 * BlockScanMaxText bytes. Needs _GNU_SOURCE (memmem) before the first system header. */
#pragma once
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { BlockScanBlock = 64 * 1024, BlockScanMaxText = 256 };

static int BlockScanFinds(int fd, const char *text) {
    static char buffer[BlockScanMaxText + 4 + BlockScanBlock];
    char needle[BlockScanMaxText + 4];
    const size_t n = (size_t)snprintf(needle, sizeof needle, "\r\n%s\r\n", text);
    size_t kept = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer + kept, BlockScanBlock);
        if (got <= 0) return 0;
        const size_t have = kept + (size_t)got;
        if (memmem(buffer, have, needle, n) != NULL) return 1;
        kept = have < n - 1 ? have : n - 1;
        memmove(buffer, buffer + have - kept, kept);
    }
}
