#!/usr/bin/env bash
# Ardour 7 runs audio through the LV2 tuner: ardour7-lua builds a headless
# session that finds the bundle through LV2_PATH, instantiates the tuner by
# its URI on a bus fed with the Dummy backend's -18 dBFS sine, and reads the
# bus meter after the plug-in and the plug-in's output ports. ardour7-lua
# exits 0 even when its script fails, so the verdict comes from its output.
#
#   ardour_runs_lv2_tuner.sh BUNDLE_DIR WORK_DIR
#
# Exit 77 (skipped) when Ardour is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v ardour7-lua >/dev/null || { echo "Ardour 7 is not installed: no ardour7-lua"; exit 77; }
# LV2_PATH names the directories that hold bundles.
export LV2_PATH=$(cd "$(dirname "$1")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work/home"
# A private home: no configuration or cache of the machine's is used.
export HOME=$work/home
export XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share
export TUNER_WORK=$work

output=$(timeout 120 ardour7-lua "$here/ardour_runs_lv2_tuner.lua" 2>&1) || true
echo "$output"

fail() { echo "$*" >&2; exit 1; }
grep -q '^TUNER INSTANTIATED Tuner https://tonewise.example/plugins/tuner$' <<<"$output" ||
    fail "Ardour did not instantiate the LV2 tuner"
peak=$(sed -n 's/^TUNER BUS PEAK \(.*\) dBFS$/\1/p' <<<"$output")
awk -v p="${peak:-x}" 'BEGIN { exit !(p > -19 && p < -17) }' ||
    fail "Bus peak after the tuner is '${peak:-missing}' dBFS, not the input's -18 dBFS"

port() { sed -n "s/^TUNER PORT $1 \(-\{0,1\}[0-9.]*\)$/\1/p" <<<"$output"; }
# 396.85 Hz: G in octave 3 as the display counts (MIDI note 67), 21
# hundredths sharp; the sine's -18 dBFS.
within() {  # VALUE LOW HIGH
    awk -v v="${1:-x}" -v low="$2" -v high="$3" 'BEGIN { exit !(v >= low && v <= high) }'
}
within "$(port Status)" 4 4 || fail "Status is '$(port Status)', not a reading"
within "$(port Frequency)" 395.5 398.2 || fail "Frequency is '$(port Frequency)', not 396.85 Hz"
within "$(port 'Note number')" 67 67 || fail "Note number is '$(port 'Note number')', not 67"
within "$(port Note)" 10 10 || fail "Note is '$(port Note)', not G (10)"
within "$(port Octave)" 3 3 || fail "Octave is '$(port Octave)', not 3"
within "$(port Deviation)" 15 27 || fail "Deviation is '$(port Deviation)', not about +21"
within "$(port 'Peak level')" -18.5 -17.5 || fail "Peak level is '$(port 'Peak level')', not -18 dBFS"
echo "Ardour ran the LV2 tuner"
