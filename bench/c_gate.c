/* The least a play gate can do, as a yardstick for the gate's admission: a static C program
 * that makes the same kind of system calls and no more. It takes the identity from the 23rd
 * line of INFO.<node>, locks the list's byte of VOSK.LCK, reads VOSKGRDG.DAT in 64 KiB
 * blocks looking for the identity as a whole line with memmem, appends it when absent,
 * flushes the list, and starts the interpreter as COMSPEC /C VOSK.EXE <node> and waits for it.
 *
 *   c_gate NODE INTERPRETER    (INTERPRETER: the host path of the interpreter to start)
 *
 * It knows none of the list's field rules, drives or DOS names. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "block_scan.h"

enum { MaxLine = BlockScanMaxText };

extern char **environ;

/* The 23rd line of the drop file, without its line end; 0 when there is none. */
static int Identity(const char *node, char *out) {
    char name[64], buffer[8192];
    snprintf(name, sizeof name, "INFO.%s", node);
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (got <= 0) return 0;
    buffer[got] = '\0';
    const char *line = buffer;
    for (int i = 1; i < 23 && line != NULL; ++i) {
        line = strchr(line, '\n');
        if (line != NULL) ++line;
    }
    if (line == NULL) return 0;
    size_t length = strcspn(line, "\r\n");
    if (length >= MaxLine) length = MaxLine - 1;
    memcpy(out, line, length);
    out[length] = '\0';
    return 1;
}

static int Lock(void) {
    const int fd = open("VOSK.LCK", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock range = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0x3FFF0000, .l_len = 1};
    if (fd < 0 || fcntl(fd, F_OFD_SETLKW, &range) != 0) return -1;
    return fd;
}

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    char identity[MaxLine], line[MaxLine + 2];
    if (!Identity(argv[1], identity)) return 1;
    const int lock = Lock();
    const int list = open("VOSKGRDG.DAT", O_RDWR | O_CLOEXEC);
    if (lock < 0 || list < 0) return 1;
    if (BlockScanFinds(list, identity)) return 0;
    const int length = snprintf(line, sizeof line, "%s\r\n", identity);
    if (write(list, line, (size_t)length) != length || fsync(list) != 0) return 1;
    close(list);
    close(lock);
    char *args[] = {argv[2], "/C", "VOSK.EXE", argv[1], NULL};
    pid_t child;
    if (posix_spawn(&child, argv[2], NULL, NULL, args, environ) != 0) return 1;
    int status;
    waitpid(child, &status, 0);
    return 0;
}
