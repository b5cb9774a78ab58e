#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer (no recovery: the
# first finding fails its test) in build-asan and runs the whole suite, bounded in time.
# Usage: tests/run_sanitized.sh [build-seconds] [test-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build_limit=${1:-900}
test_limit=${2:-900}
jobs=$(nproc)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# GCC reports maybe-uninitialized falsely inside libstdc++ (std::regex, std::function) once
# the sanitizers instrument it; every other warning stays an error.
cmake -S . -B build-asan -DVOSK_WERROR=ON -DVOSK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized >/dev/null
timeout "$build_limit" cmake --build build-asan -j"$jobs"
timeout "$test_limit" ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 300
