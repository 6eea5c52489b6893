#!/usr/bin/env bash
# cmake --install puts the bundle in lib/lv2/tonewise.lv2 under the prefix
# (/usr/lib/lv2 for /usr), its four files and nothing else, and lilv finds
# the tuner there with the installed binaries.
#
#   bundle_installs.sh CMAKE BUILD_DIR WORK_DIR
#
# Exit 77 (skipped) when lilv-utils is not installed.
set -euo pipefail
command -v lv2info >/dev/null || { echo "lilv-utils is not installed: no lv2info"; exit 77; }
cmake=$1
build=$2
work=$3
rm -rf "$work"
"$cmake" --install "$build" --component lv2 --prefix "$work/prefix"

bundle=$work/prefix/lib/lv2/tonewise.lv2
installed=$(cd "$work/prefix" && find . -type f | sort)
expected="./lib/lv2/tonewise.lv2/manifest.ttl
./lib/lv2/tonewise.lv2/tonewise.so
./lib/lv2/tonewise.lv2/tonewise.ttl
./lib/lv2/tonewise.lv2/tonewise_ui.so"
[[ $installed == "$expected" ]] || { echo "installed:" >&2; echo "$installed" >&2; exit 1; }

info=$(LV2_PATH=$work/prefix/lib/lv2 lv2info https://tonewise.example/plugins/tuner)
grep -qF "Binary:            file://$bundle/tonewise.so" <<<"$info" ||
    { echo "$info" >&2; echo "lilv does not run the installed binary" >&2; exit 1; }
grep -qF "Binary: file://$bundle/tonewise_ui.so" <<<"$info" ||
    { echo "$info" >&2; echo "lilv does not show the installed UI" >&2; exit 1; }
echo "installed and found in $bundle"
