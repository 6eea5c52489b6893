#!/usr/bin/env bash
# The editor draws everything but its two text lines with its own code, so
# its pictures on Linux and on Windows are the same pixels outside those
# lines. Compares the picture the Linux window test took (PNG) with the one
# the Windows window test took under Wine (BMP), both of the editor after
# half a second of a 440 Hz tone; the text boxes (y 85 to 104, x 10 to 110
# and 130 to 230) are left out.
#
#   compare_editor_pictures.sh LINUX.png WINDOWS.bmp
set -euo pipefail
linux=$1 windows=$2
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The areas around and between the text boxes: WIDTHxHEIGHT+X+Y.
for area in 240x85+0+0 240x8+0+105 10x20+0+85 19x20+111+85 9x20+231+85; do
    convert "$linux" -crop "$area" +repage "$work/linux.png"
    convert "$windows" -crop "$area" +repage "$work/windows.png"
    differing=$(compare -metric AE "$work/linux.png" "$work/windows.png" null: 2>&1 || true)
    if [[ $differing != 0 ]]; then
        echo "The editor's pictures differ in $differing pixels of $area" >&2
        status=1
    fi
done
exit $status
