#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build (core, command line, UI) and its tests;
#   2. a Release build of the program, the command line and the core tests, and
#      those tests (the optimiser warns about things the normal build does not),
#      then the Debian package of that build, unpacked and tried (check-package.sh);
#   3. the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. the fuzz target, when clang is there: every seed file, then a bounded
#      number of new inputs from a fixed seed (scripts/fuzz.sh SECONDS explores
#      longer, with new seeds).
# Before building, every C++ file is checked against .clang-format.
# Every build treats warnings as errors.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
scripts/install-deps.sh

echo "== format"
scripts/check-format.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_WERROR=ON \
  -DKESTREL_BUILD_UI=ON -DKESTREL_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"
echo "== install"
scripts/check-install.sh build

echo "== release build (program, command line, core tests)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_WERROR=ON \
  -DKESTREL_BUILD_UI=ON -DKESTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$jobs" --target kestrel kestrel-dbc kestrel_core_tests
echo "== release tests (core)"
build-release/tests/kestrel_core_tests --gtest_brief=1
echo "== Debian package (from the release build)"
deb=$(scripts/package.sh build-release)
scripts/check-package.sh "$deb"

echo "== sanitizer build (core)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_WERROR=ON -DKESTREL_SANITIZE=ON \
  -DKESTREL_BUILD_UI=OFF -DKESTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [ -x scripts/fuzz.sh ] && command -v clang++ >/dev/null; then
  echo "== fuzzing"
  scripts/fuzz.sh --runs "${KESTREL_FUZZ_RUNS:-30000}"
fi
echo "== all tests passed"
