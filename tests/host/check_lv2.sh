#!/usr/bin/env bash
# Checks the built LV2 bundle the way LV2 hosts read it: lilv finds the plug-in under its http(s)
# URI, with 12 audio inputs (room for every setup), 2 audio outputs and the 22 parameters, each
# with a finite range and default; serd (lilv's reader) reads dsp.ttl for the parameters' scale
# points and defaults (check_lv2_parameters.py).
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
# One line per port with its types, e.g. " InputPort AudioPort".
port_types=$(awk '/^[ \t]*Port [0-9]+:/ { if (seen) print types; types = ""; seen = 1 }
                  /lv2core#[A-Za-z]+Port$/ { sub(/.*lv2core#/, ""); types = types " " $0 }
                  END { if (seen) print types }' <<<"$info")
audio_inputs=$(grep -c "InputPort AudioPort\|AudioPort InputPort" <<<"$port_types" || true)
audio_outputs=$(grep -c "OutputPort AudioPort\|AudioPort OutputPort" <<<"$port_types" || true)
[ "$audio_inputs" -eq 12 ] || fail "expected 12 audio inputs, found $audio_inputs"
[ "$audio_outputs" -eq 2 ] || fail "expected 2 audio outputs, found $audio_outputs"
parameters=$(grep -c "a lv2:Parameter" "$bundle/dsp.ttl" || true)
[ "$parameters" -eq 22 ] || fail "expected 22 parameters, found $parameters"
if grep -Eiq "lv2:(default|minimum|maximum) +-?(nan|inf)" "$bundle/dsp.ttl"; then
  fail "a parameter without a finite range or default"
fi
# Every parameter spans a range (a host cannot normalise an empty one) that holds its default.
degenerate=$(awk '/^plug:/ { name = $1 }
                  /lv2:default/ { value = $2 + 0 }
                  /lv2:minimum/ { low = $2 + 0 }
                  /lv2:maximum/ { high = $2 + 0; if (!(low < high && low <= value && value <= high)) print name }' \
             "$bundle/dsp.ttl")
[ -z "$degenerate" ] || fail "parameters without a range around their default: $degenerate"
grep -q "Has latency: *yes" <<<"$info" || fail "no latency port"
command -v serdi >/dev/null || fail "serdi missing (scripts/setup.sh installs it)"
serdi -a "$bundle/dsp.ttl" | python3 "$(dirname "$0")/check_lv2_parameters.py" ||
  fail "parameter scale points or defaults do not match the plug-in"
echo "LV2 bundle OK: $uri"
