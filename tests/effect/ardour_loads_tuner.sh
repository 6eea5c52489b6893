#!/usr/bin/env bash
# A real third-party VST 2.4 host loads tuner.so: Ardour 7's plug-in scanner
# opens it in a process of its own, creates the effect through its entry
# point, asks the dispatcher for names, counts and flags, and writes what it
# found into its cache. The scanner exits 0 even when it fails, so the
# verdict comes from its output.
#
#   ardour_loads_tuner.sh PATH/tuner.so WORK_DIR
#
# Exit 77 (skipped) when Ardour is not installed.
set -euo pipefail
plugin=$1
work=$2
scanner=/usr/lib/ardour7/ardour-vst-scanner
[[ -x $scanner ]] || { echo "Ardour 7 is not installed (scripts/install-deps)"; exit 77; }

rm -rf "$work"
mkdir -p "$work/plugins" "$work/home"
# Ardour skips a file written within the second of its scan: give the copy
# an older modification time.
cp "$plugin" "$work/plugins/tuner.so"
touch -d '1 minute ago' "$work/plugins/tuner.so"

# A private home, so that no configuration or cache of the machine's is used.
export HOME=$work/home
export XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share

output=$(LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -v -f "$work/plugins/tuner.so" 2>&1) || true
echo "$output"

status=0
expect() {
    if ! grep -qF -- "$1" <<<"$output"; then
        echo "Ardour's scan lacks $2: expected '$1'" >&2
        status=1
    fi
}
expect "Found Plugin:" "the plug-in"
expect 'name="Tuner"' "the effect name"
expect 'creator="ZUB s/w"' "the vendor"
expect 'id="1735685486"' "the unique ID gtun (0x6774756E)"
expect 'n_inputs="1"' "one input"
expect 'n_outputs="1"' "one output"
expect 'has_editor="1"' "an editor"
expect 'can_process_replace="1"' "replacing processing"
expect 'is_instrument="0"' "an effect category"
exit $status
