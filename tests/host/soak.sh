#!/usr/bin/env bash
# Hosts the built VST3 for a long session on a virtual screen (HostSoak in SoakTest.cpp) and prints
# its figures. Needs a Release build of veska_host_test and a data set (veska-data build).
#   tests/host/soak.sh DATA_DIR [MINUTES] [BUILD_DIR]
set -euo pipefail
DATA_DIR=$(realpath "${1:?usage: tests/host/soak.sh DATA_DIR [MINUTES] [BUILD_DIR]}")
MINUTES=${2:-30}
BUILD_DIR=$(realpath "${3:-$(dirname "$0")/../../build}")
VESKA_SOAK_DATA_DIR="$DATA_DIR" VESKA_SOAK_MINUTES="$MINUTES" exec xvfb-run -a -s "-screen 0 1920x1200x24" \
  "$BUILD_DIR/tests/host/veska_host_test_artefacts/Release/veska_host_test" --gtest_filter='HostSoak.*'
