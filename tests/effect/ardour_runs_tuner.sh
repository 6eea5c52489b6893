#!/usr/bin/env bash
# Ardour 7 runs audio through a tuner module: its scanner first enumerates
# the plug-in (as ardour_loads_tuner.sh), then ardour7-lua builds a headless
# session that instantiates the effect on a bus fed with a -18 dBFS sine and
# reads the bus meter after the plug-in. ardour7-lua exits 0 even when its
# script fails, so the verdict comes from its output.
#
# With VALUES (0..1 each, separated by spaces, for the parameters from index
# 0 on) the script also sets them, saves the session, loads it again and
# reports what the restored plug-in answers: a host keeps the precise
# tuner's reference and instrument. It then loads the session, for each
# count K in OLDER_COUNTS (default 1), as an older plug-in with only its
# first K parameters would have saved it: those values come back, every
# other parameter stays at the preset a fresh instance has. With NAMES
# (separated by commas) Ardour must list exactly those parameters, in that
# order.
#
#   ardour_runs_tuner.sh PATH/tuner.so WORK_DIR [EFFECT_NAME [VALUES [NAMES [OLDER_COUNTS]]]]
#
# Exit 77 (skipped) when Ardour is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ardour-env.sh"
ardour_require ardour7-lua
ardour_prepare "$1" "$2"
export TUNER_WORK=$2
export TUNER_NAME=${3:-Tuner}
export TUNER_PARAMETERS=${4:-}
names=${5:-}
export TUNER_OLDER_COUNTS=${6:-1}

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
[[ -n $TUNER_PARAMETERS ]] || exit 0

status=0
# The value the script reported on a line "PREFIX INDEX VALUE", or nothing.
reported() {  # PREFIX INDEX
    sed -n "s/^$1 $2 \(.*\)\$/\1/p" <<<"$output"
}
# Fails the test unless the reported value is within 1e-4 of the wanted one.
expect_value() {  # PREFIX INDEX WANTED WHAT
    local value
    value=$(reported "$1" "$2")
    if [[ -z $value ]] ||
        ! awk -v r="$value" -v w="$3" 'BEGIN { exit !(r - w < 1e-4 && w - r < 1e-4) }'; then
        echo "$4: parameter $2 is '${value:-missing}', not $3" >&2
        status=1
    fi
}

if [[ -n $names ]]; then
    IFS=, read -r -a wanted_names <<<"$names"
    listed=$(grep -c '^TUNER PARAMETER ' <<<"$output" || true)
    if [[ $listed -ne ${#wanted_names[@]} ]]; then
        echo "Ardour lists $listed parameters, not ${#wanted_names[@]}" >&2
        status=1
    fi
    for index in "${!wanted_names[@]}"; do
        if ! grep -qx "TUNER PARAMETER $index ${wanted_names[$index]}" <<<"$output"; then
            echo "Ardour does not list parameter $index as '${wanted_names[$index]}'" >&2
            status=1
        fi
    done
fi

read -r -a values <<<"$TUNER_PARAMETERS"
for index in "${!values[@]}"; do
    expect_value "TUNER RESTORED PARAMETER" "$index" "${values[$index]}" "The reloaded session"
done
for kept in $TUNER_OLDER_COUNTS; do
    index=0
    while preset=$(reported "TUNER PRESET PARAMETER" "$index") && [[ -n $preset ]]; do
        wanted=$preset
        [[ $index -lt $kept ]] && wanted=${values[$index]}
        expect_value "TUNER OLDER SESSION $kept PARAMETER" "$index" "$wanted" \
            "The older session with $kept parameters"
        index=$((index + 1))
    done
    if [[ $index -eq 0 ]]; then
        echo "The older session with $kept parameters reported nothing" >&2
        status=1
    fi
done
exit $status
