/* The yardstick for the gate's scan: a static C program that reads a file in 64 KiB blocks
 * and looks for "\r\n<text>\r\n" in it with memmem, keeping the end of each block for the
 * next. Exit code 0 when found, 1 when not.
 *
 *   memmem_scan FILE TEXT */
#define _GNU_SOURCE
#include <fcntl.h>

#include "block_scan.h"

int main(int argc, char **argv) {
    if (argc != 3 || strlen(argv[2]) >= BlockScanMaxText) return 2;
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 2;
    return BlockScanFinds(fd, argv[2]) ? 0 : 1;
}
