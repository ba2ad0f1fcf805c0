#!/usr/bin/env bash
# Builds the libFuzzer target on the DBC reader and writer with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for a bounded
# time on a copy of the seed corpus.
#
# usage: scripts/fuzz.sh [SECONDS]     (default 60)
#
# Exits non-zero when the fuzzer finds a crash, a hang, a leak or a file that
# does not survive a save and a second read; the input that shows it is kept
# in build-fuzz/artifacts/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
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
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1
