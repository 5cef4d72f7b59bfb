#!/usr/bin/env bash
# Writes a 7.1.4 channel-identification file: each loudspeaker in turn speaks its name
# (espeak-ng), or plays a pink-noise burst with --noise or when espeak-ng is missing.
# Channel order is the renderer's default 7.1.4 order.
#
#   bash scripts/make-demo.sh [--out FILE.wav] [--rate HZ] [--slot SECONDS] [--noise]
set -euo pipefail

out="demo-7.1.4.wav"
rate=48000
slot=1.5
mode=speech
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --rate) rate="$2"; shift 2 ;;
    --slot) slot="$2"; shift 2 ;;
    --noise) mode=noise; shift ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "make-demo: unknown option $1" >&2; exit 2 ;;
  esac
done

command -v sox >/dev/null || { echo "make-demo: sox is missing (apt-get install sox)" >&2; exit 1; }
if [ "$mode" = speech ] && ! command -v espeak-ng >/dev/null; then
  echo "make-demo: espeak-ng not found, using pink-noise bursts" >&2
  mode=noise
fi

labels=(L R C LFE LS RS LTF RTF LTR RTR LRS RRS)
names=("Left" "Right" "Center" "L F E" "Left side" "Right side" "Left top front" "Right top front"
       "Left top rear" "Right top rear" "Left rear" "Right rear")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count=${#labels[@]}
total=$(awk -v n="$count" -v s="$slot" 'BEGIN { printf "%.3f", n * s + 0.5 }')
channels=()
for i in "${!labels[@]}"; do
  start=$(awk -v i="$i" -v s="$slot" 'BEGIN { printf "%.3f", i * s + 0.25 }')
  raw="$work/raw$i.wav"
  if [ "$mode" = speech ]; then
    espeak-ng -v en-us -s 150 -w "$raw" "${names[$i]}"
  elif [ "${labels[$i]}" = LFE ]; then
    sox -n -r "$rate" -c 1 "$raw" synth 1 sine 50 fade 0.05 1 0.05
  else
    sox -n -r "$rate" -c 1 "$raw" synth 1 pinknoise fade 0.05 1 0.05
  fi
  # Every channel: same rate and length, its sound at its own slot, -12 dBFS peak (the
  # binaural sum of a loudspeaker can be louder than its feed).
  sox -V1 "$raw" -r "$rate" -c 1 -b 24 "$work/ch$i.wav" norm -12 pad "$start" "$total" trim 0 "$total"
  channels+=("$work/ch$i.wav")
done

mkdir -p "$(dirname "$out")"
sox -M "${channels[@]}" -b 24 "$out"
echo "wrote $out: 7.1.4 (${labels[*]}), ${rate} Hz, ${total} s, ${mode}"
