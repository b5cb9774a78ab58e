#pragma once
// Given to every test source on Windows: the few POSIX calls the tests use to set up their
// fixtures (environment variables, a fresh directory), over the C runtime's own.
#include <direct.h>
#include <errno.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <random>
#include <string>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (overwrite == 0 && getenv(name) != nullptr) return 0;
    return _putenv_s(name, value);
}

// An empty value takes the variable out of the environment.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// As POSIX's: random letters in place of the trailing XXXXXX, again while the name is taken.
// (The C runtime's _mktemp draws on the process id, which Wine gives out the same in every
// prefix, so two suites run side by side met on the same names.)
inline char* mkdtemp(char* pattern) {
    const size_t length = strlen(pattern);
    if (length < 6 || strcmp(pattern + length - 6, "XXXXXX") != 0) return nullptr;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = length - 6; i < length; ++i) pattern[i] = letters[random() % (sizeof letters - 1)];
        if (_mkdir(pattern) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// A death test's child on Windows is a new run of the test binary that runs the test from its
// start, not a fork: names that the tests make from the process id must come out the same
// there, so the id is the first process's, handed down in the environment. Wine gives out the
// same few process ids run after run, so the id is drawn at random instead.
inline int vosk_test_run_id() {
    if (const char* id = getenv("VOSK_TEST_RUN_ID"); id != nullptr && *id != '\0') return atoi(id);
    const int id = static_cast<int>(std::random_device{}() % 1000000000);
    _putenv_s("VOSK_TEST_RUN_ID", std::to_string(id).c_str());
    return id;
}
#define getpid vosk_test_run_id
