#!/usr/bin/env bash
# The Windows build's icon resource (host/resources/tunerhost.ico, committed
# because the cross build cannot run the icon program) is byte for byte what
# the icon program draws now, and every image of it is transparent where its
# mask says so: black under the mask in the colour image, as Windows' AND/XOR
# drawing needs (tonewise-icon-mask-check).
#
#   check_windows_icon.sh PATH/tunerhost-make-icon PATH/tonewise-icon-mask-check COMMITTED.ico WORK_DIR
set -euo pipefail
program=$1 mask_check=$2 committed=$3 work=$4
mkdir -p "$work"
ASAN_OPTIONS=detect_leaks=0 "$program" "$work/icon.ico"
ASAN_OPTIONS=detect_leaks=0 "$mask_check" "$work/icon.ico" "$committed"
if ! cmp -s "$work/icon.ico" "$committed"; then
    echo "host/resources/tunerhost.ico is stale: build the tunerhost_redraw_icon target" >&2
    exit 1
fi
