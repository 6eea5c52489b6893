"""Scores the tuner's analyses and two peers on the accuracy corpus.

    score.py --corpus DIR --cli TUNER_CLI --out DIR [--only NAME]
             [--worst N] [--condition C] [--jobs N]

Prints one Markdown table (a row per analysis) and the steadiness of the
readings within a note by group, and writes them, with the
details by condition, source, register and sample rate, to OUT/accuracy.md;
OUT/notes-<analysis>.tsv has every note's figures; OUT/tracks/ keeps what
each analysis showed at each readout (the peers' are reused while the take
is unchanged).
"""
import argparse
import json
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import analyses
import metrics
import report


def load_manifest(corpus):
    with open(os.path.join(corpus, "manifest.json")) as f:
        return json.load(f)


def track_path(out, analysis, take):
    return os.path.join(out, "tracks", analysis.name, take["file"] + ".tsv")


def read_cached(path, analysis, wav):
    if not analysis.cached or not os.path.exists(path):
        return None
    if os.path.getmtime(path) < os.path.getmtime(wav):
        return None
    with open(path) as f:
        lines = f.read().splitlines()
    if not lines or lines[0] != "# " + analysis.settings():
        return None
    track = []
    for line in lines[1:]:
        t, hz = line.split("\t")
        track.append((float(t), None if hz == "-" else float(hz)))
    return track


def write_track(path, analysis, track):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("# " + analysis.settings() + "\n")
        for t, hz in track:
            f.write("%.3f\t%s\n" % (t, "-" if hz is None else "%.4f" % hz))


def run_one(analysis, take, corpus, out):
    wav = os.path.join(corpus, take["file"])
    path = track_path(out, analysis, take)
    track = read_cached(path, analysis, wav)
    if track is None:
        track = analysis.run(wav, take["rate"], take["seconds"])
        write_track(path, analysis, track)
    return track


def run_all(chosen, manifest, corpus, out, jobs):
    """{analysis name: {take file: track}}, every (analysis, take) pair in parallel."""
    work = [(a, take) for a in chosen for take in manifest["takes"]]
    tracks = {a.name: {} for a in chosen}
    started = time.time()
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [(a, take, pool.submit(run_one, a, take, corpus, out)) for a, take in work]
        for i, (a, take, future) in enumerate(futures):
            tracks[a.name][take["file"]] = future.result()
            if (i + 1) % 20 == 0 or i + 1 == len(futures):
                print("  %d of %d runs done (%.0f s)" % (i + 1, len(futures),
                                                          time.time() - started),
                      file=sys.stderr, flush=True)
    return tracks


def score_analysis(manifest, tracks):
    """(note scores, {group: (readouts, shown)}) of one analysis."""
    scores = []
    no_pitch = {}
    for take in manifest["takes"]:
        track = tracks[take["file"]]
        for note in take["notes"]:
            scores.append(metrics.score_note(take, note, track))
        total, shown = metrics.no_pitch_readouts(take, track)
        if take["kind"] == "no-pitch":
            group = "input " + take["condition"]
        elif take["condition"].startswith("snr"):
            group = "noise between notes (%s take)" % take["condition"]
        else:
            group = "silence between notes"
        before = no_pitch.get(group, (0, 0))
        no_pitch[group] = (before[0] + total, before[1] + shown)
    return scores, no_pitch


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--worst", type=int, default=0)
    parser.add_argument("--condition", default="clean")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()

    manifest = load_manifest(args.corpus)
    probe = os.path.join(args.corpus, next(t["file"] for t in manifest["takes"]
                                           if t["condition"] == "silence"))
    available = analyses.all_analyses(args.cli, probe)
    names = [a.name for a in available]
    names += [] if "precise" in names else ["precise"]
    unknown = [n for n in args.only if n not in names]
    if unknown:
        parser.error("unknown analysis %s (choose from %s)" % (", ".join(unknown),
                                                               ", ".join(names)))
    chosen = [a for a in available if not args.only or a.name in args.only]
    print("Scoring %s on %d takes" % (", ".join(a.name for a in chosen),
                                      len(manifest["takes"])), file=sys.stderr, flush=True)
    tracks = run_all(chosen, manifest, args.corpus, args.out, args.jobs)
    results = {a.name: score_analysis(manifest, tracks[a.name]) for a in chosen}
    rows = [name for name in ("standard", "precise", "aubio-yin", "praat-ac")
            if not args.only or name in args.only]
    table = report.main_table(rows, results)
    print(table)
    print()
    print(report.steadiness_table(rows, results))
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "accuracy.md"), "w") as f:
        f.write(report.full_report(rows, results, manifest, table))
    for name, (scores, _) in results.items():
        report.write_note_table(os.path.join(args.out, "notes-%s.tsv" % name), scores)
    if args.worst:
        for name, (scores, _) in results.items():
            print()
            print(report.worst_notes(name, scores, args.worst, args.condition))
    print("\nWritten to %s" % os.path.join(args.out, "accuracy.md"), file=sys.stderr)


if __name__ == "__main__":
    np.seterr(all="ignore")
    main()
