#!/usr/bin/env bash
# Builds veska-data's user-file fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one.
# Usage: tools/veska-data/fuzz/run.sh [seconds per target, default 300]
# Crashes are written to the build directory as crash-*; the corpus grows in <build>/fuzz-corpus.
set -euo pipefail
FUZZ_WITH_JUCE=1
source "$(dirname "$0")/../../../scripts/fuzz-common.sh" build-app-fuzz "${1:-300}"

fuzz_build veska_data_fuzz_seeds veska_fuzz_room veska_fuzz_autoeq veska_fuzz_headphonefile
"$BUILD/tools/veska-data/fuzz/veska_data_fuzz_seeds" "$BUILD/fuzz-corpus"
for kind in room:room autoeq:autoeq headphone-file:headphonefile; do
  fuzz_run "$BUILD/tools/veska-data/fuzz/veska_fuzz_${kind##*:}" "$BUILD/fuzz-corpus/${kind%%:*}" 65536
done
