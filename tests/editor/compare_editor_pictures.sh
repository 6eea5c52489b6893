#!/usr/bin/env bash
# The editor draws everything but its two text lines with its own code, so
# its pictures on Linux and on Windows are the same pixels outside those
# lines. Compares the picture the Linux window test took (PNG) with the one
# the Windows window test took under Wine (BMP), both of the editor after
# half a second of a 440 Hz tone at the same display scale (1 unless
# given); the text boxes (frame pixels y 85 to 104, x 10 to 110 and 130 to
# 230) are left out.
#
#   compare_editor_pictures.sh LINUX.png WINDOWS.bmp [SCALE]
set -euo pipefail
linux=$1 windows=$2 scale=${3:-1}
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The areas around and between the text boxes in frame pixels, X Y WIDTH
# HEIGHT, cropped at the scale in device pixels.
for area in "0 0 240 85" "0 105 240 8" "0 85 10 20" "111 85 19 20" "231 85 9 20"; do
    read -r x y width height <<<"$area"
    crop="$((width * scale))x$((height * scale))+$((x * scale))+$((y * scale))"
    convert "$linux" -crop "$crop" +repage "$work/linux.png"
    convert "$windows" -crop "$crop" +repage "$work/windows.png"
    differing=$(compare -metric AE "$work/linux.png" "$work/windows.png" null: 2>&1 || true)
    if [[ $differing != 0 ]]; then
        echo "The editor's pictures differ in $differing pixels of $crop" >&2
        status=1
    fi
done
exit $status
