"""Single notes as clips: rendered by fluidsynth or synthesised, then measured.

A clip is one note alone, mono, as floats at full scale; the note starts at
NOTE_ON_S into the clip and is let go at RELEASE_S. Sound-font notes are
rendered one instrument at a time: one MIDI file holds the instrument's
notes in slots of SLOT_S, each with its pitch bend set before it, and the
render is cut into clips at the slot boundaries (the release has died away
well before the next slot).
"""
import os
import subprocess
import tempfile
import warnings
from concurrent.futures import ProcessPoolExecutor

import numpy as np
import scipy.io.wavfile

import corpus_plan
import midi_file
import plucks
import truth

SOUND_FONT = "/usr/share/sounds/sf3/MuseScore_General.sf3"
NOTE_ON_S = 0.5
NOTE_S = 2.0
RELEASE_S = NOTE_ON_S + NOTE_S
SLOT_S = 3.5
SYNTHETIC_FADE_S = 0.05


def render_instrument(notes, rate, workdir):
    """Clips of the given notes of one sound-font program, in order."""
    track = midi_file.Track()
    track.tempo()
    track.program(0.0, notes[0].program)
    track.bend_range(0.0)
    for i, note in enumerate(notes):
        slot = i * SLOT_S
        track.bend(slot + 0.1, midi_file.bend_value(note.detune_cents))
        track.note(slot + NOTE_ON_S, NOTE_S, note.key)
    track.end(len(notes) * SLOT_S)
    stem = os.path.join(workdir, "%s-%d" % (notes[0].instrument, rate))
    track.save(stem + ".mid")
    subprocess.run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "1.0",
                    "-r", str(rate), "-O", "float", "-o", "synth.dynamic-sample-loading=1",
                    "-F", stem + ".wav", SOUND_FONT, stem + ".mid"],
                   check=True, stdin=subprocess.DEVNULL)
    file_rate, audio = read_wav(stem + ".wav")
    os.remove(stem + ".wav")
    if file_rate != rate:
        raise RuntimeError("fluidsynth wrote %d Hz instead of %d Hz" % (file_rate, rate))
    mono = audio.mean(axis=1) if audio.ndim == 2 else audio
    slot = int(round(SLOT_S * rate))
    mono = np.concatenate([mono, np.zeros(max(0, slot * len(notes) - len(mono)))])
    return [mono[i * slot:(i + 1) * slot].astype(np.float64) for i in range(len(notes))]


def read_wav(path):
    with warnings.catch_warnings():  # fluidsynth's float WAV has a chunk scipy skips
        warnings.simplefilter("ignore", scipy.io.wavfile.WavFileWarning)
        return scipy.io.wavfile.read(path)


def synthesise(note, rate):
    """A synthetic pluck's clip and its truth by construction."""
    rng = np.random.default_rng([corpus_plan.SEED, rate, note.key])
    decay = rng.uniform(1.0, 3.0)
    body, details = plucks.pluck(rate, note.nominal_hz, NOTE_S, rng, decay)
    clip = np.concatenate([np.zeros(int(NOTE_ON_S * rate)), body, np.zeros(int(1.0 * rate))])
    details["decay30dbS"] = decay
    return clip, details


def measure(note, clip, rate):
    """The clip's truth and timing (clip times), measured.

    A synthetic note is measured a second time from its upper partials
    alone, for the self-check of the fit.
    """
    release = RELEASE_S - (SYNTHETIC_FADE_S if note.source == "synthetic" else 0.0)
    measured = truth.measure_note(clip, rate, note.nominal_hz, release)
    if note.source == "synthetic":
        upper = truth.measure_note(clip, rate, note.nominal_hz, release, without_first=True)
        measured["upperPartialsHz"] = upper["truthHz"]
    return measured


def make_clip(note, rate, rendered=None):
    """(clip, measured truth, construction details) of one note."""
    if note.source == "synthetic":
        clip, details = synthesise(note, rate)
    else:
        clip, details = rendered, {}
    return clip, measure(note, clip, rate), details


def render_all(notes, rate, jobs=1):
    """Clips of every note: {id: (clip, measurement, details)}; renders in parallel."""
    by_instrument = {}
    for note in notes:
        if note.source == "fluidsynth":
            by_instrument.setdefault(note.instrument, []).append(note)
    results = {}
    with tempfile.TemporaryDirectory(prefix="tonewise-corpus-") as workdir, \
            ProcessPoolExecutor(max_workers=jobs) as pool:
        renders = {name: pool.submit(render_instrument, group, rate, workdir)
                   for name, group in by_instrument.items()}
        jobs_by_id = {}
        for name, group in by_instrument.items():
            for note, clip in zip(group, renders[name].result()):
                jobs_by_id[note.id] = (note, pool.submit(make_clip, note, rate, clip))
            print("  %d Hz: rendered %d %s notes" % (rate, len(group), name), flush=True)
        for note in notes:
            if note.source == "synthetic":
                jobs_by_id[note.id] = (note, pool.submit(make_clip, note, rate))
        for i, (note_id, (note, job)) in enumerate(jobs_by_id.items()):
            results[note_id] = job.result()
            if (i + 1) % 50 == 0 or i + 1 == len(jobs_by_id):
                print("  %d Hz: measured %d of %d notes" % (rate, i + 1, len(jobs_by_id)),
                      flush=True)
    return results


def self_check(notes, clips):
    """Largest differences, in cents, between measured and constructed truth.

    Over the synthetic notes: the mean over the steady part, every window of
    the track, and the mean from the upper partials alone.
    """
    worst = {"meanCents": 0.0, "trackCents": 0.0, "upperPartialsCents": 0.0}
    for note in notes:
        if note.source != "synthetic":
            continue
        _, measured, _ = clips[note.id]
        differences = {
            "meanCents": [measured["truthHz"]],
            "trackCents": [hz for _, hz in measured["track"]],
            "upperPartialsCents": [measured["upperPartialsHz"]],
        }
        for key, values in differences.items():
            for hz in values:
                worst[key] = max(worst[key], abs(truth.cents(hz, note.nominal_hz)))
    return worst
