#!/usr/bin/env bash
# Builds the libFuzzer target on the DBC reader and writer with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for a bounded
# time on a copy of the seed corpus.
#
# usage: scripts/fuzz.sh [SECONDS]     (default 60) explore with a new random
#                                      seed each run, for SECONDS
#        scripts/fuzz.sh --runs N      a fixed number of inputs from a fixed
#                                      seed (KESTREL_FUZZ_SEED, default 1): the
#                                      same inputs on every machine, as the
#                                      test script runs it
#
# Exits non-zero when the fuzzer finds a crash, a hang, a leak or a file that
# does not survive a save and a second read; the input that shows it is kept
# in build-fuzz/artifacts/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--runs" ]; then
  limit=(-runs="${2:?--runs needs a number}" -seed="${KESTREL_FUZZ_SEED:-1}")
else
  limit=(-max_total_time="${1:-60}")
fi
build=$root/build-fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTREL_BUILD_FUZZ=ON -DKESTREL_SANITIZE=ON \
  -DKESTREL_BUILD_UI=OFF -DKESTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_reader_writer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/fuzz/seeds" "$work/corpus"
mkdir -p "$build/artifacts"

"$build/fuzz/fuzz_reader_writer" "$work/corpus" \
  -dict="$root/fuzz/dbc.dict" \
  "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1
