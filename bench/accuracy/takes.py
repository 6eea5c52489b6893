"""Takes: the corpus's audio files, notes one after another with silence between.

A take is what a guitarist tuning plays: a note, a pause, the next note.
Each note gets its own level; the pauses are of random length so that the
plucks do not fall in step with the tuner's 100 ms readouts. Noisy takes
have white noise all the way through, pauses included. The manifest entry
of a take gives, in seconds from the take's start, every note's pluck,
steady part, release and truth track, and the silent stretches between
notes.
"""
import numpy as np

import sources

GAP_S = (0.6, 1.0)
TAIL_S = 1.0
LEAD_S = 0.01  # of the clip kept before the note-on
SILENT = 1.5e-5  # below half a 16-bit step: the written take is exactly zero there


def db(value):
    return 20.0 * np.log10(value)


def steady_rms(clip, rate, measured):
    start, end = measured["steady"]
    part = clip[int(start * rate):int(end * rate)]
    return float(np.sqrt(np.mean(part ** 2)))


def audible_end(clip):
    loud = np.nonzero(np.abs(clip) > SILENT)[0]
    return int(loud[-1]) + 1 if len(loud) else 0


class Take:
    """Notes placed one after another in one file."""

    def __init__(self, name, condition, rate, rng):
        self.name = name
        self.condition = condition
        self.rate = rate
        self.rng = rng
        self.pieces = []
        self.length = 0
        self.notes = []
        self.gaps = []
        self.noise_dbfs = None

    def add(self, note, clip, measured, details, gain):
        rate = self.rate
        gap = int(self.rng.uniform(*GAP_S) * rate)
        scaled = clip * gain
        start = int((sources.NOTE_ON_S - LEAD_S) * rate)
        end = max(audible_end(scaled), start + 1)
        self.gaps.append([self.length / rate, (self.length + gap) / rate])
        self.pieces += [np.zeros(gap), scaled[start:end]]
        offset = (self.length + gap - start) / rate  # take time of the clip's time 0
        self.length += gap + end - start
        self.notes.append(note_entry(note, measured, details, offset, scaled, rate))

    def finish(self):
        tail = int(TAIL_S * self.rate)
        self.gaps.append([self.length / self.rate, (self.length + tail) / self.rate])
        self.pieces.append(np.zeros(tail))
        self.length += tail
        return np.concatenate(self.pieces)

    def add_noise(self, audio, dbfs):
        self.noise_dbfs = dbfs
        return audio + self.rng.standard_normal(len(audio)) * 10 ** (dbfs / 20.0)

    def entry(self, path):
        return {
            "file": path,
            "rate": self.rate,
            "seconds": self.length / self.rate,
            "kind": "notes",
            "condition": self.condition,
            "noiseDbfs": self.noise_dbfs,
            "notes": self.notes,
            "gaps": self.gaps,
        }


def note_entry(note, measured, details, offset, scaled, rate):
    """The manifest's record of one placed note, in take times."""
    synthetic = note.source == "synthetic"
    track = ([[measured["track"][0][0], note.nominal_hz]] if synthetic else
             [[t, hz] for t, hz in measured["track"]])
    entry = {
        "id": note.id,
        "source": note.source,
        "instrument": note.instrument,
        "program": note.program,
        "key": note.key,
        "detuneCents": note.detune_cents,
        "nominalHz": note.nominal_hz,
        "truthHz": note.nominal_hz if synthetic else measured["truthHz"],
        "measuredHz": measured["truthHz"],
        "partialsUsed": measured["partialsUsed"],
        "misfitCents": measured["misfitCents"],
        "measuredInharmonicity": measured["inharmonicity"],
        "track": [[round(t + offset, 4), round(hz, 5)] for t, hz in track],
        "driftCents": 0.0 if synthetic else measured["driftCents"],
        "partialCents": measured["partialCents"],
        "partialLevelsDb": measured["partialLevelsDb"],
        "partialJitterCents": measured["partialJitterCents"],
        "pluck": measured["pluck"] + offset,
        "steady": [measured["steady"][0] + offset, measured["steady"][1] + offset],
        "release": sources.RELEASE_S + offset,
        "peakDbfs": db(np.abs(scaled).max()),
        "steadyRmsDbfs": db(steady_rms(scaled, rate, measured)),
    }
    entry.update(details)
    return entry


def gain_for_peak(clip, dbfs):
    return 10 ** (dbfs / 20.0) / np.abs(clip).max()


def gain_for_steady_rms(clip, rate, measured, dbfs):
    return 10 ** (dbfs / 20.0) / steady_rms(clip, rate, measured)


def no_pitch_input(kind, level, rate, seconds, rng):
    """Silence, a constant (DC) or uniform white noise of the given RMS level in dBFS."""
    count = int(seconds * rate)
    if kind == "silence":
        return np.zeros(count)
    if kind == "dc":
        return np.full(count, level)
    half_width = 10 ** (level / 20.0) * np.sqrt(3.0)  # uniform noise: RMS = half width / sqrt 3
    return rng.uniform(-half_width, half_width, count)


def to_int16(audio):
    return np.clip(np.round(audio * 32767.0), -32768, 32767).astype(np.int16)

