#pragma once
// Given to every test source on Windows: the few POSIX calls the tests use to set up their
// fixtures (environment variables, a fresh directory), over the C runtime's own.
#include <direct.h>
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

inline char* mkdtemp(char* pattern) {
    if (_mktemp_s(pattern, strlen(pattern) + 1) != 0) return nullptr;
    return _mkdir(pattern) == 0 ? pattern : nullptr;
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
