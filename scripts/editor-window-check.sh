#!/usr/bin/env bash
# Opens the standalone app in a virtual screen with its own home, preferences and a small data set,
# drives the editor with the mouse and OSC, and keeps screenshots and the preference file in OUT for
# a person to look at. Needs a built standalone (target VESKA_Standalone) and veska-data.
#   scripts/editor-window-check.sh [BUILD_DIR] [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath "${1:-build}")
OUT=$(realpath -m "${2:-$BUILD_DIR/editor-window-check}")
source scripts/standalone-common.sh
rm -rf "$OUT" && mkdir -p "$OUT/home" "$OUT/config"
make_data_set "$OUT/data" "$OUT/data.log"
start_screen "${DISPLAY_NUMBER:-117}" 1900x1200x24

# launch HOME CONFIG DATA LOG: starts the app and finds its editor (EX, EY) at scale 1.
launch() {
  HOME="$1" XDG_CONFIG_HOME="$2" VESKA_DATA_DIR="$3" "$APP" > "$4" 2>&1 &
  APP_PID=$!
  sleep 6
  WIN=$(xdotool search --name '^VESKA$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  # The editor sits at the bottom of the standalone window.
  EX=$X
  EY=$((Y + HEIGHT - 528))
}
launch "$OUT/home" "$OUT/config" "$OUT/data" "$OUT/app.log"
shot() { xdotool mousemove 1890 1190; sleep 1; import -window root -crop "$1+$EX+$EY" +repage "$OUT/$2.png"; }

shot 888x528 main-scale1
xdotool mousemove $((EX + 38)) $((EY + 139)) click 1   # solo of channel 1
xdotool mousemove $((EX + 56)) $((EY + 160)) click 1   # mute of channel 2
oscsend localhost 7001 /ypr fff 45 0 0
sleep 1
shot 888x528 solo-mute-tracker
xdotool mousemove $((EX + 858)) $((EY + 30)) click 1    # cog
shot 888x528 settings-open
xdotool mousemove $((EX + 512)) $((EY + 434)) click 1   # ITD "+"
xdotool mousemove $((EX + 809)) $((EY + 308)) click 1   # "in"
xdotool mousemove $((EX + 119)) $((EY + 409)) click 1   # latency "256"
shot 888x528 settings-itd-plus-inch
xdotool mousemove $((EX + 148)) $((EY + 129)) click 1   # tracker input "OPENTRACK"
xdotool mousemove $((EX + 116)) $((EY + 180)) click 1   # invert yaw
xdotool mousemove $((EX + 215)) $((EY + 156)) click 1   # MIDI input menu
shot 888x528 settings-tracker-midi-menu
xdotool key Escape
xdotool mousemove $((EX + 814)) $((EY + 52)) click 1    # cross
shot 888x528 settings-closed
xdotool mousemove $((EX + 693)) $((EY + 27)) click 1    # the algorithm brand's logo (8 pixels high)
shot 888x528 info-open
xdotool mousemove $((EX + 100)) $((EY + 480)) click 1   # anywhere on the dimmed area
shot 888x528 info-closed
xdotool mousemove $((EX + 733)) $((EY + 451)) mousedown 1 mousemove --sync $((EX + 733)) $((EY + 400)) mouseup 1
shot 888x528 master-gain-dragged
xdotool mousemove $((EX + 884)) $((EY + 524)) mousedown 1 mousemove --sync $((EX + 995)) $((EY + 590)) \
  mousemove --sync $((EX + 1106)) $((EY + 656)) mouseup 1
shot 1110x660 grip-dragged
cp "$OUT/config/Veltran/VESKA/preferences.xml" "$OUT/"

# Without the data set no engine can be built: the warning covers the view.
kill "$APP_PID" && wait "$APP_PID" 2> /dev/null || true
# The null sound device of ALSA gives the app an audio device, so the host prepares the processor.
mkdir -p "$OUT/no-data" "$OUT/config-no-data" "$OUT/home-no-data"
printf 'pcm.!default {\n  type null\n}\n' > "$OUT/home-no-data/.asoundrc"
launch "$OUT/home-no-data" "$OUT/config-no-data" "$OUT/no-data" "$OUT/app-no-data.log"
xdotool mousemove $((EX + 858)) $((EY + 30)) click 1    # the cog stays under the warning
shot 888x528 warning-no-data
echo "screenshots and preferences in $OUT"
