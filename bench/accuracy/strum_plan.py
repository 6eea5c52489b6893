"""What the strum corpus holds: chords strummed on guitars and basses in
several tunings, each string its own note with its own detune and onset.

Every choice comes from one seed, so the corpus is the same on every
machine. A take is one instrument in one tuning: its chords one after
another in slots of SLOT_S, each chord one of the kinds below, so that a
take is read with one tuning from start to end.

  down     every string, low to high, 8 to 40 ms apart
  up       every string, high to low, 5 to 25 ms apart
  once     every string at the same moment
  partial  two to four neighbouring strings, low to high
  single   one string alone
"""
from dataclasses import dataclass

import numpy as np

SEED = 20250102
RATE = 44100
SLOT_S = 3.5
STRUM_AT_S = 0.5  # into the slot, plus up to STRUM_JITTER_S
STRUM_JITTER_S = 0.1
HOLD_S = 2.0  # each string from its onset to its release
DETUNE_CENTS = 30.0  # each string up to this far off its target, either way
SNR_DB = 20
KINDS = ("down", "down", "up", "once", "partial", "partial", "single", "single")

# The tunings' strings as MIDI keys, low to high, and their names as the
# strum reader takes them (tuner::Tuning::builtIn).
TUNINGS = {
    "guitar-standard": (40, 45, 50, 55, 59, 64),
    "guitar-drop-d": (38, 45, 50, 55, 59, 64),
    "guitar-open-g": (38, 43, 50, 55, 59, 62),
    "guitar-dadgad": (38, 45, 50, 55, 57, 62),
    "bass-4": (28, 33, 38, 43),
}


@dataclass(frozen=True)
class Instrument:
    name: str
    program: int  # General MIDI, counted from 0
    tunings: tuple


INSTRUMENTS = (
    Instrument("nylon", 24, ("guitar-standard", "guitar-drop-d", "guitar-open-g",
                             "guitar-dadgad")),
    Instrument("steel", 25, ("guitar-standard", "guitar-drop-d", "guitar-open-g",
                             "guitar-dadgad")),
    Instrument("electric", 27, ("guitar-standard", "guitar-drop-d", "guitar-open-g",
                                "guitar-dadgad")),
    Instrument("fingerbass", 33, ("bass-4",)),
    Instrument("pickbass", 34, ("bass-4",)),
)


@dataclass(frozen=True)
class StringNote:
    index: int  # into the tuning's strings
    key: int
    detune_cents: float
    onset_s: float  # in the take
    velocity: int

    @property
    def nominal_hz(self):
        return 440.0 * 2.0 ** ((self.key - 69) / 12.0 + self.detune_cents / 1200.0)


@dataclass(frozen=True)
class Chord:
    kind: str
    strum_s: float  # the first string's onset, in the take
    strings: tuple  # StringNote, in the order played


@dataclass(frozen=True)
class TakePlan:
    name: str
    instrument: Instrument
    tuning: str
    chords: tuple

    @property
    def seconds(self):
        return len(self.chords) * SLOT_S + 1.0


def played_order(kind, count, rng):
    """The string indices a chord of this kind plays, in the order played."""
    if kind == "down" or kind == "once":
        return list(range(count))
    if kind == "up":
        return list(reversed(range(count)))
    if kind == "partial":
        size = int(rng.integers(2, min(4, count - 1) + 1))
        first = int(rng.integers(0, count - size + 1))
        return list(range(first, first + size))
    return [int(rng.integers(0, count))]


def spacing_s(kind, rng):
    if kind == "once":
        return 0.0
    if kind == "up":
        return rng.uniform(0.005, 0.025)
    return rng.uniform(0.008, 0.040)


def make_chord(kind, slot_start, keys, rng):
    order = played_order(kind, len(keys), rng)
    strum = slot_start + STRUM_AT_S + rng.uniform(0.0, STRUM_JITTER_S)
    onset = strum
    strings = []
    for index in order:
        strings.append(StringNote(index, keys[index],
                                  round(float(rng.uniform(-DETUNE_CENTS, DETUNE_CENTS)), 1),
                                  round(onset, 3), int(rng.integers(70, 111))))
        onset += spacing_s(kind, rng)
    return Chord(kind, round(strum, 3), tuple(strings))


def make_plan():
    rng = np.random.default_rng(SEED)
    takes = []
    for instrument in INSTRUMENTS:
        for tuning in instrument.tunings:
            keys = TUNINGS[tuning]
            kinds = list(KINDS)
            rng.shuffle(kinds)
            chords = tuple(make_chord(kind, i * SLOT_S, keys, rng) for i, kind in enumerate(kinds))
            takes.append(TakePlan("%s-%s" % (instrument.name, tuning), instrument, tuning,
                                  chords))
    return takes
