#!/usr/bin/env bash
# Main job: installs what is missing, builds the plug-in and installs it into the user's plug-in
# folders (~/.vst3 and ~/.lv2), then prints where everything went.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target VESKA_VST3 VESKA_LV2 VESKA_Standalone -j"$(nproc)"

artefacts="$BUILD_DIR/plugin/VESKA_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
mkdir -p "$vst3_dir" "$lv2_dir"
rm -rf "$vst3_dir/VESKA.vst3" "$lv2_dir/VESKA.lv2"
cp -R "$artefacts/VST3/VESKA.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/VESKA.lv2" "$lv2_dir/"

echo "VESKA 1.5.2 installed:"
echo "  VST3:       $vst3_dir/VESKA.vst3"
echo "  LV2:        $lv2_dir/VESKA.lv2"
echo "  Standalone: $(cd "$artefacts/Standalone" && pwd)/VESKA"
