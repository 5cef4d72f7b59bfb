#!/usr/bin/env bash
# Builds the design-document fuzz target with clang (libFuzzer, ASan, UBSan) and runs it from the
# plug-in's own design documents (resources/designs).
# Usage: vellUI/fuzz/run.sh [seconds, default 300]
# Crashes are written to the build directory as crash-*; the corpus grows in <build>/fuzz-corpus.
set -euo pipefail
FUZZ_WITH_JUCE=1
source "$(dirname "$0")/../../scripts/fuzz-common.sh" build-app-fuzz "${1:-300}"

fuzz_build veska_fuzz_design
mkdir -p "$BUILD/fuzz-corpus/design"
cp "$ROOT"/resources/designs/*.xml "$BUILD/fuzz-corpus/design/"
fuzz_run "$BUILD/vellUI/fuzz/veska_fuzz_design" "$BUILD/fuzz-corpus/design" 262144
