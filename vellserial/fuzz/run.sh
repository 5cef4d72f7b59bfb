#!/usr/bin/env bash
# Builds the data-file fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one.
# Usage: vellserial/fuzz/run.sh [seconds per target, default 300]
# Crashes are written to the build directory as crash-*; the corpus grows in <build>/fuzz-corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VESKA_FUZZ_BUILD:-$root/build-data-fuzz}
seconds=${1:-300}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESKA_BUILD_FUZZ=ON -DVESKA_BUILD_PLUGIN=OFF -DVESKA_BUILD_TESTS=OFF \
  -DVESKA_BUILD_BENCHMARKS=OFF -DVESKA_BUILD_TOOLS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target veska_fuzz_seeds veska_fuzz_pbrir veska_fuzz_hrir veska_fuzz_hpc -j2
"$build/vellserial/fuzz/veska_fuzz_seeds" "$build/fuzz-corpus"

cd "$build"
for kind in pbrir hrir hpc; do
  echo "== $kind: ${seconds}s"
  "$build/vellserial/fuzz/veska_fuzz_$kind" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$build/fuzz-corpus/$kind"
done
