#!/usr/bin/env bash
# Builds the tracker-decoder fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one.
# Usage: core/fuzz/run.sh [seconds per target, default 300]
# Crashes are written to the build directory as crash-*; the corpus grows in <build>/fuzz-corpus.
set -euo pipefail
source "$(dirname "$0")/../../scripts/fuzz-common.sh" build-tracker-fuzz "${1:-300}"

fuzz_build veska_tracker_fuzz_seeds veska_fuzz_osctracker veska_fuzz_opentrack veska_fuzz_miditracker
"$BUILD/core/fuzz/veska_tracker_fuzz_seeds" "$BUILD/fuzz-corpus"
for kind in osc:osctracker opentrack:opentrack midi:miditracker; do
  fuzz_run "$BUILD/core/fuzz/veska_fuzz_${kind##*:}" "$BUILD/fuzz-corpus/${kind%%:*}" 4096
done
