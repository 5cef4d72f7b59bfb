#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"

# The JUCE-free layers and their tests once more under ThreadSanitizer: every threaded test, and
# those that only a sanitizer can fail (named ...UnderThreadSanitizer).
TSAN_BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$TSAN_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKA_TSAN=ON -DVESKA_BUILD_PLUGIN=OFF \
  -DVESKA_BUILD_TOOLS=OFF -DVESKA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$TSAN_BUILD_DIR" -j"$(nproc)"
ctest --test-dir "$TSAN_BUILD_DIR" --output-on-failure -j"$(nproc)"
