#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   build/asan     unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   build/release  benchmark smoke runs, the install check, the Debian packages
#                  and their checks, and the end-to-end tests
#   build/tsan     the threaded tests under ThreadSanitizer
#   build/fuzz     every parser's fuzzer for a bounded time (FUZZ_SECONDS, default 60)
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh --testing

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
jobs=$(nproc)

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DVORNEXA_WERROR=$werror "$@" >/dev/null
}
run_ctest() {
  ctest --test-dir "$@" --output-on-failure --timeout 600 -j "$jobs"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

echo "== unit tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DVORNEXA_SANITIZE=address,undefined
cmake --build build/asan -j "$jobs"
run_ctest build/asan -LE 'tsan|e2e|bench|fuzz|install|package'

echo "== release build: benchmark smoke runs, install check, Debian packages, end-to-end tests"
configure build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVORNEXA_BENCHMARKS=ON
cmake --build build/release -j "$jobs"
run_ctest build/release -L 'bench|install|package'
ctest --test-dir build/release -L e2e --output-on-failure --timeout 900

echo "== threaded tests (ThreadSanitizer)"
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVORNEXA_SANITIZE=thread
cmake --build build/tsan -j "$jobs" --target tsan_tests
run_ctest build/tsan -L tsan

echo "== fuzzers"
configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBUILD_TESTING=ON -DVORNEXA_FUZZ=ON -DVORNEXA_SANITIZE=address,undefined
cmake --build build/fuzz -j "$jobs" --target fuzz_targets
run_ctest build/fuzz -L fuzz
