#!/usr/bin/env bash
# Builds the speaker-setup parser's fuzz target with clang (libFuzzer, ASan, UBSan) and runs it from
# the embedded setup texts.
# Usage: engine/setups/fuzz/run.sh [seconds, default 300]
# Crashes are written to the build directory as crash-*; the corpus grows in <build>/fuzz-corpus.
set -euo pipefail
source "$(dirname "$0")/../../../scripts/fuzz-common.sh" build-setups-fuzz "${1:-300}"

fuzz_build veska_fuzz_speakersetups
mkdir -p "$BUILD/fuzz-corpus/setups"
cp "$ROOT"/resources/speaker_setups*.yml "$BUILD/fuzz-corpus/setups/"
fuzz_run "$BUILD/engine/setups/fuzz/veska_fuzz_speakersetups" "$BUILD/fuzz-corpus/setups" 65536
