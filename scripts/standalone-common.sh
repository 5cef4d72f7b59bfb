# Sourced by the scripts that run the standalone app in a virtual screen (BUILD_DIR set first): the
# app's path, a small data set, the screen, and the end of the app, the screen and any helper
# processes (HELPER_PIDS) when the script exits.
APP="$BUILD_DIR/plugin/VESKA_artefacts/Release/Standalone/VESKA"
APP_PID=""
XVFB=""
HELPER_PIDS=()

# make_data_set DIR LOG: a small 48 kHz data set.
make_data_set() {
  "$BUILD_DIR/tools/veska-data/veska-data" build --out "$1" --rates 48000 \
    --hrir-resolution 15 --room-resolution 30 > "$2"
}

# start_screen NUMBER GEOMETRY: a virtual screen as DISPLAY.
start_screen() {
  Xvfb ":$1" -screen 0 "$2" > /dev/null 2>&1 &
  XVFB=$!
  trap cleanup EXIT
  export DISPLAY=":$1"
  sleep 1
}

cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2> /dev/null || true
  for pid in "${HELPER_PIDS[@]}"; do
    kill "$pid" 2> /dev/null || true
  done
  [ -n "$XVFB" ] && kill "$XVFB" 2> /dev/null || true
}
