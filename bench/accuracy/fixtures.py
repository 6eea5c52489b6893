"""Writes the small committed fixtures of hard cases (scripts/accuracy-corpus --fixtures).

    fixtures.py --out DIR

Five short mono FLAC files, made like the corpus's notes, and DIR/truth.tsv
with their measured truth: a steel-string E2 whose fundamental lies 26 dB
under its second partial, a five-string bass's open B0, an electric
guitar's A2 with white noise 10 dB under it, white noise alone, and a
nylon-string E2 with white noise 10 dB under it, long enough for its
fundamental to fade against its second partial.
"""
import argparse
import os
import subprocess
import tempfile

import numpy as np
import scipy.io.wavfile

import corpus_plan
import sources
import takes
import truth

BEFORE_PLUCK_S = 0.2
LENGTH_S = 1.5
NOISY_LENGTH_S = 1.0  # noise compresses badly: the noisy files are kept short and quiet
FADING_LENGTH_S = 2.4
NOISE_ALONE_DBFS = -46.0
PEAK_DBFS = -6.0
NOISY_STEADY_RMS_DBFS = -42.0
SNR_DB = 10.0

NOTES = (
    ("steel-E2-weak-fundamental", corpus_plan.NoteSpec("fluidsynth", "steel", 25, 40), 44100,
     "steel-string guitar E2 (fluidsynth, MuseScore General), fundamental 26 dB under the "
     "second partial"),
    ("bass-B0", corpus_plan.NoteSpec("fluidsynth", "fingerbass", 33, 23), 48000,
     "finger bass B0 (fluidsynth, MuseScore General)"),
    ("electric-A2-snr10", corpus_plan.NoteSpec("fluidsynth", "electric", 27, 45), 44100,
     "clean electric guitar A2 (fluidsynth, MuseScore General), white noise 10 dB under its "
     "steady part"),
)
# Their noise is drawn after the noise alone's, so that the files above stay
# as they were.
LATER_NOTES = (
    ("nylon-E2-snr10", corpus_plan.NoteSpec("fluidsynth", "nylon", 24, 40), 44100,
     "nylon-string guitar E2 (fluidsynth, MuseScore General), white noise 10 dB under its "
     "steady part; a second into the note its fundamental has faded against its second partial",
     FADING_LENGTH_S),
)


def write_flac(path, rate, audio):
    with tempfile.TemporaryDirectory(prefix="tonewise-fixture-") as workdir:
        wav = os.path.join(workdir, "fixture.wav")
        scipy.io.wavfile.write(wav, rate, takes.to_int16(audio))
        subprocess.run(["sox", wav, "-C", "8", path], check=True)


def cut_note(name, note, rate, rng, length=None):
    """(audio, truth row) of one note fixture, length seconds long (by default
    NOISY_LENGTH_S for a noisy one, LENGTH_S for a clean one)."""
    with tempfile.TemporaryDirectory(prefix="tonewise-fixture-") as workdir:
        clip = sources.render_instrument([note], rate, workdir)[0]
    measured = sources.measure(note, clip, rate)
    noisy = name.endswith("snr10")
    if length is None:
        length = NOISY_LENGTH_S if noisy else LENGTH_S
    start = measured["pluck"] - BEFORE_PLUCK_S
    end = start + length
    audio = clip[int(start * rate):int(start * rate) + int(length * rate)]
    steady_start = measured["steady"][0]
    steady_end = min(measured["steady"][1], end)
    steady = audio[int((steady_start - start) * rate):int((steady_end - start) * rate)]
    snr = None
    if noisy:
        audio = audio * 10 ** (NOISY_STEADY_RMS_DBFS / 20) / np.sqrt(np.mean(steady ** 2))
        noise_dbfs = NOISY_STEADY_RMS_DBFS - SNR_DB
        audio = audio + rng.standard_normal(len(audio)) * 10 ** (noise_dbfs / 20)
        snr = SNR_DB
    else:
        audio = audio * 10 ** (PEAK_DBFS / 20) / np.abs(audio).max()
    inside = [hz for t, hz in measured["track"] if steady_start <= t <= steady_end]
    hz_at = [truth.truth_at({"track": measured["track"]}, t) for t in (steady_start, steady_end)]
    row = [name + ".flac", str(rate), "%.3f" % np.exp(np.mean(np.log(inside))),
           "%.3f" % hz_at[0], "%.3f" % hz_at[1], "%.3f" % BEFORE_PLUCK_S,
           "%.3f" % (steady_start - start), "%.3f" % (steady_end - start),
           "-" if snr is None else "%.0f" % snr, "%.2f" % measured["misfitCents"]]
    return audio, row


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = np.random.default_rng(corpus_plan.SEED)
    rows = []
    for name, note, rate, description in NOTES:
        audio, row = cut_note(name, note, rate, rng)
        write_flac(os.path.join(args.out, name + ".flac"), rate, audio)
        rows.append(row + [description])
    noise = rng.standard_normal(int(NOISY_LENGTH_S * 44100)) * 10 ** (NOISE_ALONE_DBFS / 20)
    write_flac(os.path.join(args.out, "noise-alone.flac"), 44100, noise)
    rows.append(["noise-alone.flac", "44100", "-", "-", "-", "-", "-", "-", "-", "-",
                 "white Gaussian noise alone, %.0f dBFS RMS" % NOISE_ALONE_DBFS])
    for name, note, rate, description, length in LATER_NOTES:
        audio, row = cut_note(name, note, rate, rng, length)
        write_flac(os.path.join(args.out, name + ".flac"), rate, audio)
        rows.append(row + [description])
    with open(os.path.join(args.out, "truth.tsv"), "w") as out:
        out.write("# Made by scripts/accuracy-corpus --fixtures; truth measured as for the "
                  "accuracy corpus (bench/accuracy/truth.py).\n"
                  "# Times in seconds from the file's start. truthHz is the geometric mean of "
                  "the truth track over the steady part in the file; the track glides from "
                  "truthStartHz to truthEndHz. misfitCents: how far the partials disagree.\n")
        out.write("\t".join(["file", "rate", "truthHz", "truthStartHz", "truthEndHz", "pluckS",
                             "steadyStartS", "steadyEndS", "snrDb", "misfitCents",
                             "description"]) + "\n")
        for row in rows:
            out.write("\t".join(row) + "\n")
    for row in rows:
        size = os.path.getsize(os.path.join(args.out, row[0]))
        print("%s: %d bytes, truth %s Hz" % (row[0], size, row[2]))


if __name__ == "__main__":
    main()
