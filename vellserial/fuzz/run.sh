#!/usr/bin/env bash
# Builds the data-file fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one.
# Usage: vellserial/fuzz/run.sh [seconds per target, default 300]
# Crashes are written to the build directory as crash-*; the corpus grows in <build>/fuzz-corpus.
set -euo pipefail
source "$(dirname "$0")/../../scripts/fuzz-common.sh" build-data-fuzz "${1:-300}"

fuzz_build veska_fuzz_seeds veska_fuzz_pbrir veska_fuzz_hrir veska_fuzz_hpc
"$BUILD/vellserial/fuzz/veska_fuzz_seeds" "$BUILD/fuzz-corpus"
for kind in pbrir hrir hpc; do
  fuzz_run "$BUILD/vellserial/fuzz/veska_fuzz_$kind" "$BUILD/fuzz-corpus/$kind" 65536
done
