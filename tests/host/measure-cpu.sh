#!/usr/bin/env bash
# Measures tunerhost's CPU use over a stretch of wall time, from
# /proc/PID/stat (utime + stime), under a private Xvfb with the tests' own
# ALSA configuration:
#   capturing  one device playing a 440 Hz tone at real-time pace (it starts
#              at once) while nobody touches the dialog
#   waiting    two devices, none picked: only the 100 ms editor tick runs
# Prints the share of one core for each. Not a test: a measurement.
#
#   tests/host/measure-cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
seconds=${2:-10}
tunerhost="$build/host/tunerhost"
feeder="$build/tests/support/programs/tonewise-fifo-feeder"
for file in "$tunerhost" "$build/host/tuner.so" "$feeder"; do
    [[ -x "$file" || -f "$file" ]] || { echo "Missing $file: build the tunerhost and tonewise_fifo_feeder targets first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A 440 Hz sine, 2 s of S16_LE stereo.
perl -e 'for my $i (0 .. 2 * 44100 - 1) {
    my $v = int(16384 * sin(2 * 3.14159265358979 * 440 * $i / 44100));
    print pack("s<s<", $v, $v);
}' > "$work/a440.raw"
mkfifo "$work/fifo-1" "$work/fifo-2"
"$feeder" "$work/fifo-1" "$work/a440.raw" --loop & pids+=($!)
"$feeder" "$work/fifo-2" "$work/a440.raw" --loop & pids+=($!)

device() {  # name description fifo
    printf 'pcm.%s {\n type file\n slave.pcm null\n file "/dev/null"\n infile "%s"\n format raw\n hint { show on description "%s" }\n}\n' "$1" "$3" "$2"
}
{ echo "</usr/share/alsa/alsa.conf>"; device guitar "Guitar input" "$work/fifo-1"; } > "$work/one.conf"
{ cat "$work/one.conf"; device bass "Bass input" "$work/fifo-2"; } > "$work/two.conf"

Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp 4>"$work/display" >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
display=":$(head -1 "$work/display")"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {  # label config
    DISPLAY=$display ALSA_CONFIG_PATH=$2 NO_AT_BRIDGE=1 "$tunerhost" 2>"$work/stderr" &
    local pid=$!
    sleep 2  # start-up and the first blocks are not the steady state
    local before after
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    awk -v label="$1" -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" \
        'BEGIN { printf "%-10s %6.2f %% of one core (%d ticks of 1/%d s in %d s)\n", label, 100 * t / hz / s, t, hz, s }'
}

measure capturing "$work/one.conf"
measure waiting "$work/two.conf"
