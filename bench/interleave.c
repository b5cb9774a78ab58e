/* Times commands against each other, one run of each in turn, so that a change in the
 * machine's load falls on all of them alike:
 *
 *   interleave RUNS PREPARE -- COMMAND... [-- COMMAND...]...
 *
 * Before every timed run PREPARE runs through /bin/sh (untimed; "" for none). Each command is
 * started directly (no shell) in a session of its own, with standard input, output and error
 * on /dev/null, and timed from before the fork to the end of its wait. Three untimed rounds
 * come first. Prints each command's median wall time in seconds, one line each, in order. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MaxCommands = 8, WarmupRounds = 3 };

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void Prepare(const char *prepare) {
    if (prepare[0] == '\0') return;
    if (system(prepare) != 0) {
        fprintf(stderr, "interleave: the preparation failed: %s\n", prepare);
        exit(1);
    }
}

static double TimeOnce(char **argv) {
    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("interleave: fork");
        exit(1);
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        setsid();
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = Now() - start;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        fprintf(stderr, "interleave: cannot run %s\n", argv[0]);
        exit(1);
    }
    return elapsed;
}

static int Ascending(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv) {
    if (argc < 5 || strcmp(argv[3], "--") != 0) {
        fprintf(stderr, "usage: interleave RUNS PREPARE -- COMMAND... [-- COMMAND...]...\n");
        return 2;
    }
    const int runs = atoi(argv[1]);
    const char *prepare = argv[2];
    char **commands[MaxCommands];
    int count = 0;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--") != 0) continue;
        argv[i] = NULL;
        if (count == MaxCommands || i + 1 >= argc) return 2;
        commands[count++] = &argv[i + 1];
    }
    if (runs < 1) return 2;
    double *times = calloc((size_t)(count * runs), sizeof(double));
    if (times == NULL) return 1;
    for (int round = -WarmupRounds; round < runs; ++round) {
        for (int c = 0; c < count; ++c) {
            Prepare(prepare);
            const double t = TimeOnce(commands[c]);
            if (round >= 0) times[c * runs + round] = t;
        }
    }
    for (int c = 0; c < count; ++c) {
        double *mine = &times[c * runs];
        qsort(mine, (size_t)runs, sizeof(double), Ascending);
        const double median = runs % 2 ? mine[runs / 2] : (mine[runs / 2 - 1] + mine[runs / 2]) / 2;
        printf("%.6f\n", median);
    }
    free(times);
    return 0;
}
