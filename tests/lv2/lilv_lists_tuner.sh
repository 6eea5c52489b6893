#!/usr/bin/env bash
# lilv's tools find the tuners in the build tree's bundle (LV2_PATH) and
# read their ports and UI from the Turtle files: lv2ls lists both URIs,
# lv2info the ten ports in order with their symbols, the two enumerations
# and the X11 UI, and the precise tuner's reference input and its
# instrument's ports (choices with their scale points in, the string and
# its target out), the strum input and a pair of outputs per string
# (string_N_sounding, toggled; string_N_deviation in cents).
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
uri=https://tonewise.org/plugins/tuner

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
precise=https://tonewise.org/plugins/tuner-precise
grep -qxF "$precise" <<<"$listed" || fail "lv2ls does not list $precise"
info=$(lv2info "$precise")
echo "$info"
grep -qE '^\s+Name:\s+Tuner Precise$' <<<"$info" || fail "no name Tuner Precise"
# The lines lv2info prints for one port of $info, its number $1.
port_block() {
    awk -v header="	Port $1:" '$0 == header { on = 1; next } /^\tPort [0-9]+:/ { on = 0 } on' <<<"$info"
}
# A port's symbol, range and default, and whether it is an input or an output.
port_summary() {
    local block
    block=$(port_block "$1")
    grep -qF 'lv2core#InputPort' <<<"$block" && echo input || echo output
    awk '/^\t\t(Symbol|Minimum|Maximum|Default):/ { print $1, $2 }' <<<"$block"
}
expect_port() {
    local summary
    summary=$(port_summary "$1")
    [[ $summary == "$2" ]] || fail "port $1 is not as expected:
$summary"
}
expect_port 10 "input
Symbol: reference
Minimum: 400.000000
Maximum: 480.000000
Default: 440.000000"
# The instrument: choices in, the reading of a string or note out.
expected_ports=(
    "11 input tuning 0 23" "12 input capo 0 7" "13 input temperament 0 7" "14 input key 0 11"
    "15 input display 0 2" "16 output string 0 16" "17 output target_note 0 127"
    "18 output target_frequency 0 20000" "19 output target_deviation -6000 6000"
    "20 input strum 0 1"
)
for number in 1 2 3 4 5 6 7; do
    expected_ports+=("$((19 + 2 * number)) output string_${number}_sounding 0 1"
                     "$((20 + 2 * number)) output string_${number}_deviation -100 100")
done
for row in "${expected_ports[@]}"; do
    read -r index direction symbol minimum maximum <<<"$row"
    expect_port "$index" "$direction
Symbol: $symbol
Minimum: $minimum.000000
Maximum: $maximum.000000
Default: 0.000000"
done
[[ -z $(port_block 35) ]] || fail "the precise tuner has more than 35 ports"
for number in 1 2 3 4 5 6 7; do
    port_block "$((19 + 2 * number))" | grep -qF 'lv2core#toggled' ||
        fail "string_${number}_sounding is not toggled"
done
scale_points=(
    '11 0 = "Chromatic"' '11 1 = "Guitar standard"' '11 15 = "Ukulele"' '11 23 = "Banjo open G"'
    '13 0 = "Equal"' '13 1 = "Just intonation"' '13 7 = "Young"' '14 0 = "C"' '14 1 = "C#"' '14 11 = "B"'
    '15 0 = "Needle and strobe"' '15 1 = "Needle"' '15 2 = "Strobe"' '20 0 = "Off"' '20 1 = "On"'
)
for row in "${scale_points[@]}"; do
    port=${row%% *}
    point=${row#* }
    grep -qxF "			$point" <<<"$(port_block "$port")" || fail "port $port has no scale point $point"
done
for row in "11 24" "13 8" "14 12" "15 3" "20 2"; do
    read -r port count <<<"$row"
    points=$(port_block "$port" | grep -cP '^\t\t\t\d+ = ')
    [[ $points == "$count" ]] || fail "port $port has $points scale points, not $count"
done
echo "lv2ls and lv2info read the bundle"
