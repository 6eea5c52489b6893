"""Builds the accuracy corpus (scripts/accuracy-corpus runs this).

    build_corpus.py --out DIR [--jobs N]
    build_corpus.py --out DIR --check

Writes DIR/<rate>/<take>.wav (16-bit mono) for 44100 and 48000 Hz, and
DIR/manifest.json with the truth and timing of every note, the silent
stretches, and the self-check of the truth measurement against the
synthetic notes; DIR/notes.tsv lists the notes for reading.
"""
import argparse
import hashlib
import json
import os
import sys
import time
import zlib

import numpy as np
import scipy.io.wavfile

import corpus_plan
import sources
import takes
import truth

NO_PITCH_S = 3.0
CLEAN_PEAK_DBFS = (-15.0, -3.0)
QUIET_PEAK_DBFS = (-50.0, -45.0)
NOISY_STEADY_RMS_DBFS = -34.0
HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS_SOURCES = ("build_corpus.py", "corpus_plan.py", "sources.py", "takes.py", "truth.py",
                  "plucks.py", "midi_file.py")


def source_hash(sources=CORPUS_SOURCES):
    """A digest of the code that makes a corpus: a different one means a stale corpus."""
    digest = hashlib.sha256()
    for name in sources:
        with open(os.path.join(HERE, name), "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:16]


def is_current(out, manifest="manifest.json", sources=CORPUS_SOURCES):
    try:
        with open(os.path.join(out, manifest)) as f:
            return json.load(f).get("sourceHash") == source_hash(sources)
    except (OSError, ValueError):
        return False


def take_rng(name, rate):
    return np.random.default_rng([corpus_plan.SEED, rate, zlib.crc32(name.encode())])


def note_gain(condition, clip, measured, rate, rng):
    if condition == "quiet":
        return takes.gain_for_peak(clip, rng.uniform(*QUIET_PEAK_DBFS))
    if condition.startswith("snr"):
        return takes.gain_for_steady_rms(clip, rate, measured, NOISY_STEADY_RMS_DBFS)
    return takes.gain_for_peak(clip, rng.uniform(*CLEAN_PEAK_DBFS))


def write_wav(path, rate, audio):
    clipped = int(np.count_nonzero(np.abs(audio) > 1.0))
    if clipped:
        print("  warning: %s clips in %d samples" % (path, clipped), file=sys.stderr)
    scipy.io.wavfile.write(path, rate, takes.to_int16(audio))


def build_note_takes(plan, rate, clips, out_dir):
    entries = []
    for name, (condition, notes) in plan.takes.items():
        rng = take_rng(name, rate)
        take = takes.Take(name, condition, rate, rng)
        for note in notes:
            clip, measured, details = clips[note.id]
            take.add(note, clip, measured, details, note_gain(condition, clip, measured, rate,
                                                              rng))
        audio = take.finish()
        if condition.startswith("snr"):
            audio = take.add_noise(audio, NOISY_STEADY_RMS_DBFS - int(condition[3:]))
        relative = "%d/%s.wav" % (rate, name)
        write_wav(os.path.join(out_dir, relative), rate, audio)
        entries.append(take.entry(relative))
        print("  %d Hz: %s, %d notes, %.0f s" % (rate, relative, len(notes), take.length / rate),
              flush=True)
    return entries


def build_no_pitch_takes(plan, rate, out_dir):
    entries = []
    for name, kind, level in plan.no_pitch:
        audio = takes.no_pitch_input(kind, level, rate, NO_PITCH_S, take_rng(name, rate))
        relative = "%d/%s.wav" % (rate, name)
        write_wav(os.path.join(out_dir, relative), rate, audio)
        entries.append({"file": relative, "rate": rate, "seconds": NO_PITCH_S,
                        "kind": "no-pitch", "condition": name, "noiseDbfs": None,
                        "notes": [], "gaps": [[0.0, NO_PITCH_S]]})
    print("  %d Hz: %d no-pitch inputs of %.0f s" % (rate, len(plan.no_pitch), NO_PITCH_S),
          flush=True)
    return entries


def write_notes_table(path, entries):
    columns = ("take", "id", "truthHz", "partialsUsed", "misfitCents", "driftCents", "pluck",
               "steadyStart", "steadyEnd", "peakDbfs", "partialCents", "partialLevelsDb")
    with open(path, "w") as out:
        out.write("\t".join(columns) + "\n")
        for take in entries:
            for note in take["notes"]:
                out.write("\t".join([
                    take["file"], note["id"], "%.4f" % note["truthHz"],
                    " ".join(str(k) for k in note["partialsUsed"]),
                    "%.2f" % note["misfitCents"], "%+.2f" % note["driftCents"],
                    "%.3f" % note["pluck"],
                    "%.3f" % note["steady"][0], "%.3f" % note["steady"][1],
                    "%.1f" % note["peakDbfs"],
                    " ".join("%+.2f" % c for c in note["partialCents"]),
                    " ".join("%.1f" % d for d in note["partialLevelsDb"])]) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--check", action="store_true",
                        help="exit 0 if OUT holds a corpus made by the current code")
    args = parser.parse_args()
    if args.check:
        sys.exit(0 if is_current(args.out) else 1)
    started = time.time()
    manifest_path = os.path.join(args.out, "manifest.json")
    if os.path.exists(manifest_path):
        os.remove(manifest_path)  # a build cut short leaves no corpus that looks current
    plan = corpus_plan.make_plan()
    notes = plan.sources()
    entries = []
    self_check = {}
    for rate in corpus_plan.RATES:
        os.makedirs(os.path.join(args.out, str(rate)), exist_ok=True)
        print("%d Hz: rendering and measuring %d notes" % (rate, len(notes)), flush=True)
        clips = sources.render_all(notes, rate, args.jobs)
        worst = sources.self_check(notes, clips)
        self_check[str(rate)] = worst
        print("  %d Hz: truth self-check on the synthetic notes, largest difference: mean "
              "%.5f cents, a 300 ms window %.5f cents, from the upper partials alone %.5f "
              "cents" % (rate, worst["meanCents"], worst["trackCents"],
                         worst["upperPartialsCents"]), flush=True)
        entries += build_note_takes(plan, rate, clips, args.out)
        entries += build_no_pitch_takes(plan, rate, args.out)
    manifest = {
        "sourceHash": source_hash(),
        "seed": corpus_plan.SEED,
        "truthMethod": "first-partial phase tracking (bench/accuracy/truth.py)",
        "trackWindowS": truth.TRACK_WINDOW_S,
        "selfCheck": self_check,
        "takes": entries,
    }
    with open(manifest_path, "w") as out:
        json.dump(manifest, out, indent=1)
    write_notes_table(os.path.join(args.out, "notes.tsv"), entries)
    note_count = sum(len(e["notes"]) for e in entries)
    seconds = sum(e["seconds"] for e in entries)
    print("Corpus in %s: %d takes, %d notes, %.0f s of audio, built in %.0f s" %
          (args.out, len(entries), note_count, seconds, time.time() - started))


if __name__ == "__main__":
    main()
