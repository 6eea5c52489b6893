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
plugin=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
scanner=/usr/lib/ardour7/ardour-vst-scanner
[[ -x $scanner ]] && command -v ardour7-lua >/dev/null ||
    { echo "Ardour 7 is not installed (scripts/install-deps)"; exit 77; }

rm -rf "$work"
mkdir -p "$work/plugins" "$work/home"
cp "$plugin" "$work/plugins/tuner.so"
touch -d '1 minute ago' "$work/plugins/tuner.so"

# A fresh private configuration: Ardour honours LXVST_PATH only then.
export HOME=$work/home
export XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share
export LXVST_PATH=$work/plugins
export TUNER_WORK=$work

LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -f "$work/plugins/tuner.so" >/dev/null 2>&1 || true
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
