#!/usr/bin/env bash
# Main job: installs what is missing, builds the plug-ins and the tools, builds the default data
# set when it is missing, renders a 7.1.4 channel-identification file to binaural stereo, installs
# the plug-ins into the user's plug-in folders (~/.vst3 and ~/.lv2), and prints what it did and
# where everything is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target VESKA_VST3 VESKA_LV2 VESKA_Standalone veska-data veska-render -j"$(nproc)"
build=$(cd "$BUILD_DIR" && pwd)
veska_data="$build/tools/veska-data/veska-data"
veska_render="$build/tools/veska-render/veska-render"

# The data directory the plug-in reads (the same rule as the data-file locator).
data_dir=${VESKA_DATA_DIR:-}
if [ -z "$data_dir" ]; then
  xdg=${XDG_DATA_HOME:-}
  case "$xdg" in /*) ;; *) xdg="$HOME/.local/share" ;; esac
  data_dir="$xdg/Veltran/VESKA"
fi
if [ -f "$data_dir/hrir.dat" ] && [ -f "$data_dir/hpc.dat" ] && [ -f "$data_dir/48000_pbrir.dat" ]; then
  data_done="present, kept"
else
  echo "Building the default data set in $data_dir ..."
  "$veska_data" build --out "$data_dir" --force
  data_done="built"
fi

demo_dir="$build/demo"
demo="$demo_dir/demo-7.1.4.wav"
binaural="$demo_dir/demo-7.1.4-binaural.wav"
bash scripts/make-demo.sh --out "$demo" --rate 48000
summary=$("$veska_render" "$demo" "$binaural" --setup 7.1.4 --data "$data_dir" --force --quiet)

artefacts="$BUILD_DIR/plugin/VESKA_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
mkdir -p "$vst3_dir" "$lv2_dir"
rm -rf "$vst3_dir/VESKA.vst3" "$lv2_dir/VESKA.lv2"
cp -R "$artefacts/VST3/VESKA.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/VESKA.lv2" "$lv2_dir/"

echo
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
echo "VESKA $version"
echo "  Plug-ins installed:"
echo "    VST3:        $vst3_dir/VESKA.vst3"
echo "    LV2:         $lv2_dir/VESKA.lv2"
echo "    Standalone:  $(cd "$artefacts/Standalone" && pwd)/VESKA"
echo "  Data set ($data_done): $data_dir"
echo "  Tools:"
echo "    $veska_render   (binaural rendering of multichannel files; --help)"
echo "    $veska_data   (data sets)"
echo "  Demo, each 7.1.4 loudspeaker speaking its name, rendered for headphones:"
echo "    input:     $demo"
echo "    binaural:  $binaural"
echo "    $summary"
