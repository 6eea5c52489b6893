#!/usr/bin/env bash
# Ardour 7 runs audio through the LV2 tuner: ardour7-lua builds a headless
# session that finds the bundle through LV2_PATH, instantiates the tuner by
# its URI on a bus fed with the Dummy backend's -18 dBFS sine, and reads the
# bus meter after the plug-in and the plug-in's output ports. Then
# "Tuner Precise" on a bus of its own, set to a ukulele with a capo at the
# 1st fret in just intonation on G#, reads the sine as its G string (G#4
# under the capo), and the saved session, loaded again, holds those
# settings. ardour7-lua exits 0 even when its script fails, so the verdict
# comes from its output.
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
# Tuning (15: ukulele), capo, temperament (1: just), key (8: G#), display
# (2: strobe).
settings="15 1 1 8 2"
export TUNER_PRECISE_SETTINGS=$settings

output=$(timeout 120 ardour7-lua "$here/ardour_runs_lv2_tuner.lua" 2>&1) || true
echo "$output"

fail() { echo "$*" >&2; exit 1; }
grep -q '^TUNER INSTANTIATED Tuner https://tonewise.org/plugins/tuner$' <<<"$output" ||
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

# 396.85 Hz on the ukulele under the capo: the 4th string, G#4 (MIDI 68,
# 415.30 Hz in the temperament on its own key), 78.7 cents flat.
precise_port() { sed -n "s/^PRECISE PORT $1 \(-\{0,1\}[0-9.]*\)$/\1/p" <<<"$output"; }
within "$(precise_port String)" 4 4 || fail "String is '$(precise_port String)', not 4"
within "$(precise_port 'Target note')" 68 68 || fail "Target note is '$(precise_port 'Target note')', not 68"
within "$(precise_port 'Target frequency')" 415.29 415.31 ||
    fail "Target frequency is '$(precise_port 'Target frequency')', not 415.30 Hz"
within "$(precise_port 'Deviation from target')" -84 -72 ||
    fail "Deviation from target is '$(precise_port 'Deviation from target')', not about -78.7"
restored=$(sed -n 's/^RESTORED PORT \(Tuning\|Capo\|Temperament\|Key\|Display\) \([0-9]*\)\.000$/\2/p' <<<"$output")
[[ $(echo $restored) == "$settings" ]] ||
    fail "The session loaded again holds the settings '$(echo $restored)', not '$settings'"
echo "Ardour ran the LV2 tuners and kept Tuner Precise's settings with the session"
