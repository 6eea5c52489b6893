#!/usr/bin/env bash
# lv2file runs a WAV file through the tuner (a tone, then noise, at 32-bit
# float) and the output's samples equal the input's, bit for bit.
#
#   lv2file_passes_audio.sh BUNDLE_DIR WORK_DIR
#
# Exit 77 (skipped) when lv2file or sox is not installed.
set -euo pipefail
for program in lv2file sox cmp; do
    command -v "$program" >/dev/null || { echo "not installed: $program"; exit 77; }
done
# LV2_PATH names the directories that hold bundles.
export LV2_PATH=$(cd "$(dirname "$1")" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"

sox -V1 -r 44100 -n -c 1 -e floating-point -b 32 "$work/tone.wav" synth 1 sine 440 vol 0.5
sox -V1 -r 44100 -n -c 1 -e floating-point -b 32 "$work/noise.wav" synth 1 whitenoise vol 0.5
sox -V1 "$work/tone.wav" "$work/noise.wav" "$work/in.wav"
lv2file -i "$work/in.wav" -o "$work/out.wav" https://tonewise.example/plugins/tuner

# The samples alone: the headers may differ.
sox -V1 "$work/in.wav" -t f32 "$work/in.f32"
sox -V1 "$work/out.wav" -t f32 "$work/out.f32"
[[ $(stat -c %s "$work/in.f32") -eq $((2 * 44100 * 4)) ]] || { echo "input not two seconds" >&2; exit 1; }
cmp "$work/in.f32" "$work/out.f32"
echo "lv2file: $(stat -c %s "$work/out.f32") bytes of samples through the tuner unchanged"
