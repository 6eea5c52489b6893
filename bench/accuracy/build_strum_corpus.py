"""Builds the strum corpus (scripts/accuracy-corpus --strum runs this).

    build_strum_corpus.py --out DIR [--jobs N]
    build_strum_corpus.py --out DIR --check

For every take of strum_plan: a MIDI file with each string of the tuning
on its own channel (its own pitch bend before each of its notes), rendered
by fluidsynth from the MuseScore General sound font with reverb and chorus
off; and each string's channel rendered alone. The renders are linear, so
the solo renders sum to the chord's: the build checks that they do, and
measures each string's truth from its solo render (bench/accuracy/truth.py:
its first partial from the phases of its partials, as a track). The chord's
render is the take, written as 16-bit WAV at a peak of -6 dBFS, and again
with white noise at 20 dB under the RMS of the strings' steady parts.
DIR/strum-manifest.json holds every string's truth, onset, steady part
(0.35 s after its onset to its release) and the chords' kinds.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
import zlib
from concurrent.futures import ProcessPoolExecutor

import numpy as np
import scipy.io.wavfile

import build_corpus
import midi_file
import sources
import strum_plan
import takes
import truth

PEAK_DBFS = -6.0
STEADY_AFTER_ONSET_S = 0.35
LEAD_S = 0.49  # of a string's solo clip before its onset
CLIP_S = 3.0  # of a string's solo clip after its onset
SUM_TOLERANCE = 2e-3  # of the chord's peak: the solo renders' sum against the chord's
MANIFEST = "strum-manifest.json"
CORPUS_SOURCES = ("build_strum_corpus.py", "strum_plan.py", "sources.py", "takes.py", "truth.py",
                  "midi_file.py")


class ChannelTrack(midi_file.Track):
    """midi_file's track with its channel events on any of the 16 channels."""

    def add_on(self, channel, seconds, data):
        self._add(seconds, bytes([data[0] | channel]) + data[1:])

    def channel_setup(self, channel, program):
        before = len(self.events)
        self.program(0.0, program)
        self.bend_range(0.0)
        for i in range(before, len(self.events)):
            tick, order, data = self.events[i]
            self.events[i] = (tick, order, bytes([data[0] | channel]) + data[1:])

    def string_note(self, channel, note):
        # The bend goes just before the note, in the silence since the last.
        self.add_on(channel, note.onset_s - 0.2, bytes([0xE0]) + bytes(
            [midi_file.bend_value(note.detune_cents) & 0x7F,
             midi_file.bend_value(note.detune_cents) >> 7]))
        self.add_on(channel, note.onset_s, bytes([0x90, note.key, note.velocity]))
        self.add_on(channel, note.onset_s + strum_plan.HOLD_S, bytes([0x80, note.key, 0]))


def midi_of(plan, only_string=None):
    """The take's MIDI: every string on channel = its index (skipping 9, the drums)."""
    track = ChannelTrack()
    track.tempo()
    count = len(strum_plan.TUNINGS[plan.tuning])
    for index in range(count):
        track.channel_setup(channel_of(index), plan.instrument.program)
    for chord in plan.chords:
        for note in chord.strings:
            if only_string is None or note.index == only_string:
                track.string_note(channel_of(note.index), note)
    track.end(plan.seconds)
    return track


def channel_of(index):
    return index if index < 9 else index + 1


def render(track, workdir, stem, seconds):
    track.save(os.path.join(workdir, stem + ".mid"))
    wav = os.path.join(workdir, stem + ".wav")
    subprocess.run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "1.0",
                    "-r", str(strum_plan.RATE), "-O", "float", "-o",
                    "synth.dynamic-sample-loading=1", "-F", wav, sources.SOUND_FONT,
                    os.path.join(workdir, stem + ".mid")],
                   check=True, stdin=subprocess.DEVNULL)
    rate, audio = sources.read_wav(wav)
    os.remove(wav)
    if rate != strum_plan.RATE:
        raise RuntimeError("fluidsynth wrote %d Hz" % rate)
    mono = audio.mean(axis=1) if audio.ndim == 2 else audio
    count = int(round(seconds * rate))
    mono = np.concatenate([mono.astype(np.float64), np.zeros(max(0, count - len(mono)))])
    return mono[:count]


def build_take(plan, out_dir):
    """Renders one take and measures its strings; answers its manifest entry."""
    rate = strum_plan.RATE
    count = len(strum_plan.TUNINGS[plan.tuning])
    with tempfile.TemporaryDirectory(prefix="tonewise-strum-") as workdir:
        chord_audio = render(midi_of(plan), workdir, "chord", plan.seconds)
        solos = [render(midi_of(plan, i), workdir, "string%d" % i, plan.seconds)
                 for i in range(count)]
    sum_error = float(np.abs(np.sum(solos, axis=0) - chord_audio).max() /
                      np.abs(chord_audio).max())
    if sum_error > SUM_TOLERANCE:
        raise RuntimeError("%s: the solo renders differ from the chord's by %.2g of its peak" %
                           (plan.name, sum_error))
    gain = 10 ** (PEAK_DBFS / 20.0) / np.abs(chord_audio).max()
    chords = []
    steady_power = []
    for chord in plan.chords:
        strings = []
        for note in chord.strings:
            start = int(round((note.onset_s - LEAD_S) * rate))
            clip = solos[note.index][start:start + int(CLIP_S * rate) + int(LEAD_S * rate)]
            measured = truth.measure_note(clip * gain, rate, note.nominal_hz,
                                          LEAD_S + strum_plan.HOLD_S)
            offset = start / rate
            release = note.onset_s + strum_plan.HOLD_S
            steady = [note.onset_s + STEADY_AFTER_ONSET_S, release]
            part = solos[note.index][int(steady[0] * rate):int(steady[1] * rate)] * gain
            steady_power.append(float(np.mean(part ** 2)))
            strings.append({
                "index": note.index, "key": note.key, "detuneCents": note.detune_cents,
                "nominalHz": note.nominal_hz, "onset": note.onset_s, "velocity": note.velocity,
                "truthHz": measured["truthHz"], "misfitCents": measured["misfitCents"],
                "track": [[round(t + offset, 4), round(hz, 5)] for t, hz in measured["track"]],
                "steady": steady, "release": release})
        chords.append({"kind": chord.kind, "strum": chord.strum_s, "strings": strings})
    audio = chord_audio * gain
    relative = "%d/%s.wav" % (rate, plan.name)
    scipy.io.wavfile.write(os.path.join(out_dir, relative), rate, takes.to_int16(audio))
    # The noise: 20 dB under the mean power of the strings' steady parts.
    noise_rms = np.sqrt(np.mean(steady_power)) * 10 ** (-strum_plan.SNR_DB / 20.0)
    rng = np.random.default_rng([strum_plan.SEED, zlib.crc32(plan.name.encode())])
    noisy = audio + rng.standard_normal(len(audio)) * noise_rms
    noisy_relative = "%d/%s-snr%d.wav" % (rate, plan.name, strum_plan.SNR_DB)
    scipy.io.wavfile.write(os.path.join(out_dir, noisy_relative), rate, takes.to_int16(noisy))
    entry = {"instrument": plan.instrument.name, "tuning": plan.tuning, "rate": rate,
             "seconds": plan.seconds, "stringCount": count, "chords": chords,
             "sumErrorOfSolos": sum_error}
    return [dict(entry, file=relative, condition="clean"),
            dict(entry, file=noisy_relative, condition="snr%d" % strum_plan.SNR_DB)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--check", action="store_true",
                        help="exit 0 if OUT holds a strum corpus made by the current code")
    args = parser.parse_args()
    if args.check:
        sys.exit(0 if build_corpus.is_current(args.out, MANIFEST, CORPUS_SOURCES) else 1)
    started = time.time()
    manifest_path = os.path.join(args.out, MANIFEST)
    if os.path.exists(manifest_path):
        os.remove(manifest_path)
    os.makedirs(os.path.join(args.out, str(strum_plan.RATE)), exist_ok=True)
    plans = strum_plan.make_plan()
    entries = []
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [(plan, pool.submit(build_take, plan, args.out)) for plan in plans]
        for plan, job in jobs:
            entries += job.result()
            print("  %s: %d chords" % (plan.name, len(plan.chords)), flush=True)
    manifest = {"sourceHash": build_corpus.source_hash(CORPUS_SOURCES), "seed": strum_plan.SEED,
                "truthMethod": "each string's first partial from its solo render "
                               "(bench/accuracy/truth.py)",
                "takes": entries}
    with open(manifest_path, "w") as out:
        json.dump(manifest, out, indent=1)
    strings = sum(len(c["strings"]) for e in entries for c in e["chords"])
    print("Strum corpus in %s: %d takes, %d strings, %.0f s of audio, built in %.0f s" %
          (args.out, len(entries), strings, sum(e["seconds"] for e in entries),
           time.time() - started))


if __name__ == "__main__":
    main()
