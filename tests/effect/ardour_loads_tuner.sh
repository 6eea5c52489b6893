#!/usr/bin/env bash
# A real third-party VST 2.4 host loads a tuner module (tuner.so, or
# tuner-precise.so with its name and ID given): Ardour 7's plug-in scanner
# opens it in a process of its own, creates the effect through its entry
# point, asks the dispatcher for names, counts and flags, and writes what it
# found into its cache. The scanner exits 0 even when it fails, so the
# verdict comes from its output.
#
#   ardour_loads_tuner.sh PATH/tuner.so WORK_DIR [EFFECT_NAME UNIQUE_ID]
#
# Exit 77 (skipped) when Ardour is not installed.
set -euo pipefail
source "$(dirname "$0")/ardour-env.sh"
ardour_require
ardour_prepare "$1" "$2"
effect_name=${3:-Tuner}
unique_id=${4:-1735685486}  # gtun, 0x6774756E

output=$(ardour_scan -v)
echo "$output"

status=0
expect() {
    if ! grep -qF -- "$1" <<<"$output"; then
        echo "Ardour's scan lacks $2: expected '$1'" >&2
        status=1
    fi
}
expect "Found Plugin:" "the plug-in"
expect "name=\"$effect_name\"" "the effect name"
expect 'creator="ZUB s/w"' "the vendor"
expect "id=\"$unique_id\"" "the unique ID"
expect 'n_inputs="1"' "one input"
expect 'n_outputs="1"' "one output"
expect 'has_editor="1"' "an editor"
expect 'can_process_replace="1"' "replacing processing"
expect 'is_instrument="0"' "an effect category"
exit $status
