#!/usr/bin/env bash
# Builds veska-render's input fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one.
# Usage: tools/veska-render/fuzz/run.sh [seconds per target, default 300]
# Crashes are written to the build directory as crash-*; the corpus grows in <build>/fuzz-corpus.
set -euo pipefail
FUZZ_WITH_JUCE=1
source "$(dirname "$0")/../../../scripts/fuzz-common.sh" build-app-fuzz "${1:-300}"

fuzz_build veska_render_fuzz_seeds veska_fuzz_renderinput veska_fuzz_headtrack
"$BUILD/tools/veska-render/fuzz/veska_render_fuzz_seeds" "$BUILD/fuzz-corpus"
fuzz_run "$BUILD/tools/veska-render/fuzz/veska_fuzz_renderinput" "$BUILD/fuzz-corpus/render-input" 65536
fuzz_run "$BUILD/tools/veska-render/fuzz/veska_fuzz_headtrack" "$BUILD/fuzz-corpus/head-track" 4096
