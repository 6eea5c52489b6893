#!/usr/bin/env bash
# lilv's tools find the tuners in the build tree's bundle (LV2_PATH) and
# read their ports and UI from the Turtle files: lv2ls lists both URIs,
# lv2info the ten ports in order with their symbols, the two enumerations
# and the X11 UI, and the precise tuner's reference input.
#
#   lilv_lists_tuner.sh BUNDLE_DIR
#
# Exit 77 (skipped) when lilv-utils is not installed.
set -euo pipefail
for program in lv2ls lv2info; do
    command -v "$program" >/dev/null || { echo "lilv-utils is not installed: no $program"; exit 77; }
done
# LV2_PATH names the directories that hold bundles.
export LV2_PATH=$(cd "$(dirname "$1")" && pwd)
uri=https://tonewise.example/plugins/tuner

fail() { echo "$*" >&2; exit 1; }

listed=$(lv2ls)
echo "$listed"
grep -qxF "$uri" <<<"$listed" || fail "lv2ls does not list $uri"

info=$(lv2info "$uri")
echo "$info"
grep -qE '^\s+Name:\s+Tuner$' <<<"$info" || fail "no name Tuner"
grep -qF 'Class:  http://lv2plug.in/ns/extensions/ui#X11UI' <<<"$info" || fail "no X11 UI"
grep -qF 'Binary: file://'"$LV2_PATH"'/tonewise.lv2/tonewise_ui.so' <<<"$info" ||
    fail "the UI binary is not the bundle's"

symbols=$(awk '/^\tPort [0-9]+:/ { port = $2 } /^\t\tSymbol:/ { print port, $2 }' <<<"$info")
expected="0: in
1: out
2: frequency
3: note
4: note_name
5: octave
6: deviation
7: level
8: level_dbfs
9: status"
[[ $symbols == "$expected" ]] || fail "ports are not as expected:
$symbols"
for point in '0 = "A"' '11 = "G#"' '1 = "No signal"' '4 = "Reading"'; do
    grep -qF "$point" <<<"$info" || fail "no scale point $point"
done
precise=https://tonewise.example/plugins/tuner-precise
grep -qxF "$precise" <<<"$listed" || fail "lv2ls does not list $precise"
info=$(lv2info "$precise")
echo "$info"
grep -qE '^\s+Name:\s+Tuner Precise$' <<<"$info" || fail "no name Tuner Precise"
reference=$(awk '/^\tPort 10:/ { on = 1 } on && /^\t\t(Symbol|Minimum|Maximum|Default):/ { print $1, $2 }' <<<"$info")
expected_reference="Symbol: reference
Minimum: 400.000000
Maximum: 480.000000
Default: 440.000000"
[[ $reference == "$expected_reference" ]] || fail "the reference port is not as expected:
$reference"
awk '/^\tPort 10:/ { on = 1 } on && /lv2core#InputPort/ { found = 1 } END { exit !found }' <<<"$info" ||
    fail "the reference port is no input"
echo "lv2ls and lv2info read the bundle"
