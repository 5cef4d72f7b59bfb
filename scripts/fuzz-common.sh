# Sourced by the fuzz folders' run.sh scripts with the build folder's name and the seconds per
# target: a clang build with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# BUILD (VESKA_FUZZ_BUILD overrides it), and the runs of its targets. With FUZZ_WITH_JUCE=1 set
# before sourcing, the build holds the plug-in's configuration and the tools, so that targets can
# link the project's JUCE library (compiled once per fuzz build, with clang and the sanitizers).
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${VESKA_FUZZ_BUILD:-$ROOT/$1}
FUZZ_SECONDS=$2

# fuzz_build TARGET...: configures BUILD for fuzzing and builds the targets.
fuzz_build() {
  local layers=OFF launcher=()
  [[ ${FUZZ_WITH_JUCE:-0} == 1 ]] && layers=ON
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESKA_BUILD_FUZZ=ON -DVESKA_BUILD_PLUGIN=$layers -DVESKA_BUILD_TESTS=OFF \
    -DVESKA_BUILD_BENCHMARKS=OFF -DVESKA_BUILD_TOOLS=$layers "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$BUILD" --target "$@" -j2
}

# fuzz_run PROGRAM CORPUS MAX_LEN: one target for FUZZ_SECONDS from its corpus folder, which it
# grows; crashes are written to BUILD as crash-*, inputs that take over 10 s as timeout-*.
fuzz_run() {
  echo "== $(basename "$1"): ${FUZZ_SECONDS}s"
  (cd "$BUILD" && "$1" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -max_len="$3" -print_final_stats=1 "$2")
}
