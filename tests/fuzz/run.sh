#!/usr/bin/env bash
# Builds the saved-state fuzz target with clang (libFuzzer, ASan, UBSan) and runs it.
# Usage: tests/fuzz/run.sh [seconds, default 300]
# Crashes are written to the build directory as crash-*; the corpus grows in <build>/fuzz-corpus.
set -euo pipefail
FUZZ_WITH_JUCE=1
source "$(dirname "$0")/../../scripts/fuzz-common.sh" build-app-fuzz "${1:-300}"

fuzz_build veska_state_fuzz_seeds veska_fuzz_state
"$BUILD/tests/fuzz/veska_state_fuzz_seeds" "$BUILD/fuzz-corpus"
fuzz_run "$BUILD/tests/fuzz/veska_fuzz_state" "$BUILD/fuzz-corpus/state" 65536
