#!/usr/bin/env bash
# Ardour 7 runs audio through a tuner module: its scanner first enumerates
# the plug-in (as ardour_loads_tuner.sh), then ardour7-lua builds a headless
# session that instantiates the effect on a bus fed with a -18 dBFS sine and
# reads the bus meter after the plug-in. ardour7-lua exits 0 even when its
# script fails, so the verdict comes from its output.
#
# With a REFERENCE_VALUE (0..1) the script also sets the effect's first
# parameter, saves the session, loads it again and reports what the restored
# plug-in answers: a host keeps the precise tuner's reference pitch.
#
#   ardour_runs_tuner.sh PATH/tuner.so WORK_DIR [EFFECT_NAME [REFERENCE_VALUE]]
#
# Exit 77 (skipped) when Ardour is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ardour-env.sh"
ardour_require ardour7-lua
ardour_prepare "$1" "$2"
export TUNER_WORK=$2
export TUNER_NAME=${3:-Tuner}
export TUNER_PARAMETER=${4:-}

ardour_scan >/dev/null
output=$(timeout 120 ardour7-lua "$here/ardour_runs_tuner.lua" 2>&1) || true
echo "$output"

if ! grep -qx "TUNER INSTANTIATED $TUNER_NAME" <<<"$output"; then
    echo "Ardour did not instantiate $TUNER_NAME" >&2
    exit 1
fi
peak=$(sed -n 's/^TUNER BUS PEAK \(.*\) dBFS$/\1/p' <<<"$output")
if [[ -z $peak ]] || ! awk -v p="$peak" 'BEGIN { exit !(p > -19 && p < -17) }'; then
    echo "Bus peak after $TUNER_NAME is '${peak:-missing}' dBFS, not the input's -18 dBFS" >&2
    exit 1
fi
if [[ -n $TUNER_PARAMETER ]]; then
    restored=$(sed -n 's/^TUNER RESTORED PARAMETER \(.*\)$/\1/p' <<<"$output")
    if [[ -z $restored ]] ||
        ! awk -v r="$restored" -v w="$TUNER_PARAMETER" 'BEGIN { exit !(r - w < 1e-4 && w - r < 1e-4) }'; then
        echo "The reloaded session's parameter is '${restored:-missing}', not $TUNER_PARAMETER" >&2
        exit 1
    fi
fi
