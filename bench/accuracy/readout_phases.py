"""How soon after the pluck a reading within 5 cents comes, wherever the
pluck falls between two readouts.

scripts/accuracy scores each note at one placement of the readouts (every
100 ms from the start of its take). This runs tuner-cli on every clean note
of the corpus once per placement: the note from 0.4 s before its pluck
(delayed by 0, 10, ... 90 ms) to 0.5 s after it, and prints the median and
worst time to the first reading within 5 cents of the truth, and the share
of note placements that take longer than 200 ms, and how many placements
show a first reading more than 50 cents off (a wrong note that flashes up
before the right one).

    readout_phases.py --corpus DIR --cli TUNER_CLI [--analysis NAME]
                      [--placements N] [--jobs N] [--list]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import scipy.io.wavfile as wavfile

import metrics
import truth

BEFORE_S = 0.4
AFTER_S = 0.5
LATE_MS = 200.0
READOUT_S = 0.1  # tuner-cli's default readout interval


def first_readings(cli, analysis, path, clip_start, note):
    """Pluck to the first reading within 5 cents of the truth, in ms (None:
    never), and whether the note's first reading of all was gross."""
    command = [cli, "--json", "--analysis", analysis, path]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    first_gross = None
    for line in output.splitlines():
        readout = json.loads(line)
        t = clip_start + readout["time"]
        if t < note["pluck"] or readout["kind"] != "reading":
            continue
        truth_hz = truth.truth_at(note, t - metrics.HEARD_S)
        error = abs(metrics.error_cents(readout["frequencyHz"], truth_hz))
        if first_gross is None:
            first_gross = error > metrics.GROSS_CENTS
        if error <= metrics.GOOD_CENTS:
            return (t - note["pluck"]) * 1000.0, first_gross
    return None, bool(first_gross)


def note_placements(args, take, samples, rate, note, folder):
    """The time to a good reading for each placement of one note's readouts."""
    times = []
    for k in range(args.placements):
        delay = k * READOUT_S / args.placements
        start = max(0, int((note["pluck"] - BEFORE_S - delay) * rate))
        end = min(len(samples), int((note["pluck"] + AFTER_S) * rate))
        path = os.path.join(folder, "%s-%d.wav" % (note["id"], k))
        wavfile.write(path, rate, samples[start:end])
        times.append(first_readings(args.cli, args.analysis, path, start / rate, note))
        os.remove(path)
    return take["file"], note["id"], times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--analysis", default="precise")
    parser.add_argument("--placements", type=int, default=10)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--list", action="store_true", help="list the notes that take too long")
    args = parser.parse_args()
    with open(os.path.join(args.corpus, "manifest.json")) as f:
        manifest = json.load(f)
    work = []
    with tempfile.TemporaryDirectory() as folder, ThreadPoolExecutor(args.jobs) as pool:
        for take in manifest["takes"]:
            if take["condition"] != "clean":
                continue
            rate, samples = wavfile.read(os.path.join(args.corpus, take["file"]))
            for note in take["notes"]:
                work.append(pool.submit(note_placements, args, take, samples, rate, note, folder))
        results = [w.result() for w in work]
    every = [t for _, _, times in results for t, _ in times]
    gross_first = sum(gross for _, _, times in results for _, gross in times)
    reached = [t for t in every if t is not None]
    late = [t for t in every if t is None or t > LATE_MS]
    print("%s, %d clean notes x %d placements: pluck to within 5 cents median %.0f ms, "
          "worst %s, later than %.0f ms: %d (%.1f %%); first reading more than 50 cents "
          "off: %d (%.1f %%)" % (
              args.analysis, len(results), args.placements, np.median(reached),
              "never" if len(reached) < len(every) else "%.0f ms" % max(reached), LATE_MS,
              len(late), 100.0 * len(late) / len(every), gross_first,
              100.0 * gross_first / len(every)))
    if args.list:
        for take_file, note_id, times in results:
            slow = [t for t, _ in times if t is None or t > LATE_MS]
            if slow:
                print("  %s %s: %s" % (take_file, note_id, " ".join(
                    "never" if t is None else "%.0f" % t for t in slow)))


if __name__ == "__main__":
    sys.exit(main())
