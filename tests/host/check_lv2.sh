#!/usr/bin/env bash
# Checks the built LV2 bundle the way LV2 hosts read it: lilv finds the plug-in under its http(s)
# URI, with its audio ports and the 22 parameters.
# Usage: check_lv2.sh <path to VESKA.lv2> <expected URI>
set -euo pipefail
bundle=$1
uri=$2
fail() { echo "FAIL: $*"; exit 1; }

case "$uri" in
  http://*|https://*) ;;
  *) fail "URI is not http(s): $uri" ;;
esac
grep -q "<$uri>" "$bundle/manifest.ttl" || fail "manifest.ttl does not name $uri"

export LV2_PATH
LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)
lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info=$(lv2info "$uri")
echo "$info"

grep -q "Name: *VESKA$" <<<"$info" || fail "name VESKA missing"
audio_ports=$(grep -c "lv2core#AudioPort" <<<"$info" || true)
[ "$audio_ports" -eq 4 ] || fail "expected 2 audio inputs and 2 audio outputs, found $audio_ports audio ports"
parameters=$(grep -c "a lv2:Parameter" "$bundle/dsp.ttl" || true)
[ "$parameters" -eq 22 ] || fail "expected 22 parameters, found $parameters"
grep -q "Has latency: *yes" <<<"$info" || fail "no latency port"
echo "LV2 bundle OK: $uri"
