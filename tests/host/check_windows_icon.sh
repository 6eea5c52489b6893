#!/usr/bin/env bash
# The Windows build's icon resource (host/resources/tunerhost.ico, committed
# because the cross build cannot run the icon program) is byte for byte what
# the icon program draws now.
#
#   check_windows_icon.sh PATH/tunerhost-make-icon COMMITTED.ico WORK_DIR
set -euo pipefail
program=$1 committed=$2 work=$3
mkdir -p "$work"
ASAN_OPTIONS=detect_leaks=0 "$program" "$work/icon.ico"
if ! cmp -s "$work/icon.ico" "$committed"; then
    echo "host/resources/tunerhost.ico is stale: build the tunerhost_redraw_icon target" >&2
    exit 1
fi
