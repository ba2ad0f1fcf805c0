#!/usr/bin/env bash
# Builds the libFuzzer target on the DBC reader and writer with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it on a copy of the
# seed corpus.
#
# usage: scripts/fuzz.sh [SECONDS]     (default 60) explore for SECONDS, with a
#                                      new random seed each run
#        scripts/fuzz.sh --runs N      every seed file, then N new inputs from
#                                      a fixed seed (KESTREL_FUZZ_SEED, default
#                                      1), as the test script runs it
#
# Exits non-zero when the fuzzer finds a crash, a hang, a leak or a file that
# does not survive a save and a second read; the input that shows it is kept
# in build-fuzz/artifacts/. A file found so belongs in fuzz/seeds/ once its
# fault is mended.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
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
fuzzer=("$build/fuzz/fuzz_reader_writer" -timeout=10 -rss_limit_mb=2048
  -artifact_prefix="$build/artifacts/")

if [ "${1:-}" = "--runs" ]; then
  # The seeds are files the fuzzer once found faults in: each is run alone.
  "${fuzzer[@]}" "$root"/fuzz/seeds/*
  # The fuzzer also learns from values it sees compared, addresses among them,
  # so a run drifts from machine to machine after its first inputs.
  "${fuzzer[@]}" "$work/corpus" -dict="$root/fuzz/dbc.dict" -max_len=8192 \
    -runs="${2:?--runs needs a number}" -seed="${KESTREL_FUZZ_SEED:-1}" -print_final_stats=1
else
  "${fuzzer[@]}" "$work/corpus" -dict="$root/fuzz/dbc.dict" -max_len=8192 \
    -max_total_time="${1:-60}" -print_final_stats=1
fi
