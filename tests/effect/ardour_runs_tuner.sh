#!/usr/bin/env bash
# Ardour 7 runs audio through tuner.so: its scanner first enumerates the
# plug-in (as ardour_loads_tuner.sh), then ardour7-lua builds a headless
# session that instantiates Tuner on a bus fed with a -18 dBFS sine and
# reads the bus meter after the plug-in. ardour7-lua exits 0 even when its
# script fails, so the verdict comes from its output.
#
#   ardour_runs_tuner.sh PATH/tuner.so WORK_DIR
#
# Exit 77 (skipped) when Ardour is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ardour-env.sh"
ardour_require ardour7-lua
ardour_prepare "$1" "$2"
export TUNER_WORK=$2

ardour_scan >/dev/null
output=$(timeout 120 ardour7-lua "$here/ardour_runs_tuner.lua" 2>&1) || true
echo "$output"

if ! grep -q '^TUNER INSTANTIATED Tuner$' <<<"$output"; then
    echo "Ardour did not instantiate Tuner" >&2
    exit 1
fi
peak=$(sed -n 's/^TUNER BUS PEAK \(.*\) dBFS$/\1/p' <<<"$output")
if [[ -z $peak ]] || ! awk -v p="$peak" 'BEGIN { exit !(p > -19 && p < -17) }'; then
    echo "Bus peak after Tuner is '${peak:-missing}' dBFS, not the input's -18 dBFS" >&2
    exit 1
fi
