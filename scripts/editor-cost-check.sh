#!/usr/bin/env bash
# What the open editor costs, measured by hand (not a test): the standalone app in a virtual screen,
# fed a moving 12-channel programme through ALSA so that every meter of a 7.1.4 bed moves, at scale
# 1 and at scale 2; then bench-editor, which renders the same bed from its own audio thread and
# opens and closes the editor, for the closed reference, the audio thread's cost and the repainted
# area. Prints CPU as % of one core; screenshots and logs stay in OUT.
#   scripts/editor-cost-check.sh [BUILD_DIR] [OUT] [SECONDS]
# Needs the targets VESKA_Standalone, veska-data and bench-editor.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath "${1:-build}")
OUT=$(realpath -m "${2:-$BUILD_DIR/editor-cost-check}")
RUN_SECONDS=${3:-15}
BENCH="$BUILD_DIR/tools/bench-editor/bench-editor"
source scripts/standalone-common.sh
rm -rf "$OUT" && mkdir -p "$OUT"
make_data_set "$OUT/data" "$OUT/data.log"
start_screen "${DISPLAY_NUMBER:-118}" 2000x1300x24

# The app's capture reads the FIFO, which the feeder fills at real-time pace; playback goes nowhere.
mkfifo "$OUT/programme.fifo"
"$BENCH" feed "$OUT/programme.fifo" &
HELPER_PIDS+=($!)
STATE=$("$BENCH" state)
TICKS=$(getconf CLK_TCK)

# cpu_ticks PID TID: utime + stime of one thread (the command name may hold spaces).
cpu_ticks() { sed 's/.*) //' "/proc/$1/task/$2/stat" | awk '{print $12 + $13}'; }
proc_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
percent() { awk -v t="$1" -v s="$RUN_SECONDS" -v k="$TICKS" 'BEGIN { printf "%.2f", 100 * t / k / s }'; }

# standalone SCALE: the app at that scale; prints its CPU figures.
standalone() {
  local scale=$1 home="$OUT/home-scale$1" config="$OUT/config-scale$1"
  mkdir -p "$home/.config" "$config/Veltran/VESKA"
  cat > "$home/.asoundrc" << EOF
pcm.!default {
  type asym
  playback.pcm "null"
  capture.pcm { type file; slave.pcm "null"; file "/dev/null"; infile "$OUT/programme.fifo"; format "raw" }
}
EOF
  cat > "$home/.config/VESKA.settings" << EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName="default"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512" audioDeviceInChans="111111111111"
                 audioDeviceOutChans="11"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="filterState" val="$STATE"/>
</PROPERTIES>
EOF
  cat > "$config/Veltran/VESKA/preferences.xml" << EOF
<?xml version="1.0" encoding="UTF-8"?>
<Preferences>
  <scaleFactor Value="$scale.0"/>
</Preferences>
EOF
  HOME="$home" XDG_CONFIG_HOME="$config" VESKA_DATA_DIR="$OUT/data" "$APP" > "$OUT/app-scale$scale.log" 2>&1 &
  APP_PID=$!
  sleep 8
  local alsa=""
  for task in /proc/$APP_PID/task/*; do
    [ "$(cat "$task/comm")" = "JUCE ALSA" ] && alsa=$(basename "$task")
  done
  local main0 alsa0 x0 main1 alsa1 x1
  main0=$(cpu_ticks "$APP_PID" "$APP_PID")
  alsa0=$(cpu_ticks "$APP_PID" "$alsa")
  x0=$(proc_ticks "$XVFB")
  sleep "$RUN_SECONDS"
  main1=$(cpu_ticks "$APP_PID" "$APP_PID")
  alsa1=$(cpu_ticks "$APP_PID" "$alsa")
  x1=$(proc_ticks "$XVFB")
  local win
  win=$(xdotool search --name '^VESKA$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$OUT/standalone-scale$scale.png"
  kill "$APP_PID" && wait "$APP_PID" 2> /dev/null || true
  APP_PID=""
  printf "standalone, scale %s (window %sx%s): message thread %s %%, audio thread (ALSA) %s %%, X server %s %%\n" \
    "$scale" "$WIDTH" "$HEIGHT" "$(percent $((main1 - main0)))" "$(percent $((alsa1 - alsa0)))" \
    "$(percent $((x1 - x0)))"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "CPU over $RUN_SECONDS s with meters moving on a 7.1.4 bed (% of one core):"
standalone 1
standalone 2
echo
VESKA_DATA_DIR="$OUT/data" HOME="$OUT/home-scale1" XDG_CONFIG_HOME="$OUT/config-bench" \
  "$BENCH" --seconds "$RUN_SECONDS" --rounds 2 --xvfb-pid "$XVFB" 2> "$OUT/bench.log"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "screenshots and logs in $OUT"
