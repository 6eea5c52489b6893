"""What the accuracy corpus holds: which notes, how detuned, in which takes.

Every choice comes from one seed, so the corpus is the same on every
machine. Notes are named by MIDI key in scientific pitch notation (E2 is
the guitar's low string, 82.4 Hz; B0 a five-string bass's, 30.9 Hz).
"""
from dataclasses import dataclass, field

import numpy as np

SEED = 20240601
RATES = (44100, 48000)
DETUNINGS_CENTS = (-37, -17, -3, 3, 17, 37)
SYNTHETIC_KEYS = tuple(range(23, 88, 2)) + (88,)  # B0 to E6
QUIET_SOUND_FONT_NOTES = 12
QUIET_SYNTHETIC_NOTES = 12
NOISY_SOUND_FONT_NOTES = 40
NOISY_SYNTHETIC_NOTES = 24
SNRS_DB = (20, 10)
NO_PITCH_NOISE_DBFS = (-60, -40, -20, -6)
NO_PITCH_DC = (0.1, -0.5)

NAMES = ("C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B")


def key_name(key):
    return "%s%d" % (NAMES[key % 12], key // 12 - 1)


def key_hz(key, detune_cents=0.0):
    return 440.0 * 2.0 ** ((key - 69) / 12.0 + detune_cents / 1200.0)


@dataclass(frozen=True)
class Instrument:
    name: str
    program: int  # General MIDI program, counted from 0
    strings: tuple  # MIDI keys of the open strings
    frets: int
    high_keys: tuple = ()

    def keys(self):
        fretted = {s + f for s in self.strings for f in range(self.frets + 1)}
        return sorted(fretted | set(self.high_keys))


INSTRUMENTS = (
    Instrument("nylon", 24, (40, 45, 50, 55, 59, 64), 12, (79, 81, 84, 88)),
    Instrument("steel", 25, (40, 45, 50, 55, 59, 64), 12, (79, 81, 84, 88)),
    Instrument("electric", 27, (40, 45, 50, 55, 59, 64), 12, (79, 81, 84, 88)),
    Instrument("fingerbass", 33, (23, 28, 33, 38, 43), 12),
    Instrument("pickbass", 34, (23, 28, 33, 38, 43), 12),
)


@dataclass(frozen=True)
class NoteSpec:
    """One note to render or synthesise, before anything is measured."""
    source: str  # "fluidsynth" or "synthetic"
    instrument: str
    program: int  # -1 for synthetic notes
    key: int
    detune_cents: float = 0.0

    @property
    def id(self):
        detune = "" if self.detune_cents == 0 else "%+.0fc" % self.detune_cents
        if self.source == "synthetic":
            return "pluck-%s%s" % (key_name(self.key), detune)
        return "%s-%s%s" % (self.instrument, key_name(self.key), detune)

    @property
    def nominal_hz(self):
        return key_hz(self.key, self.detune_cents)


@dataclass
class Plan:
    """The notes of every take, by take name, and the no-pitch inputs."""
    takes: dict = field(default_factory=dict)  # name -> (condition, [NoteSpec])
    no_pitch: list = field(default_factory=list)  # (name, kind, level)

    def sources(self):
        """Every distinct note that has to be rendered or synthesised."""
        seen = {}
        for _, notes in self.takes.values():
            for note in notes:
                seen.setdefault(note.id, note)
        return list(seen.values())


def make_plan():
    rng = np.random.default_rng(SEED)
    plan = Plan()
    sound_font = []
    for instrument in INSTRUMENTS:
        notes = [NoteSpec("fluidsynth", instrument.name, instrument.program, key)
                 for key in instrument.keys()]
        plan.takes["sf-" + instrument.name] = ("clean", notes)
        sound_font += notes
    detuned = []
    for instrument in INSTRUMENTS:
        keys = instrument.keys()
        for cents in DETUNINGS_CENTS:
            key = int(rng.choice(keys))
            detuned.append(NoteSpec("fluidsynth", instrument.name, instrument.program, key, cents))
    plan.takes["sf-detuned"] = ("clean", detuned)
    synthetic = [NoteSpec("synthetic", "pluck", -1, key, round(float(rng.uniform(-50, 50)), 1))
                 for key in SYNTHETIC_KEYS]
    plan.takes["synthetic"] = ("clean", synthetic)

    def pick(notes, count):
        chosen = rng.choice(len(notes), size=count, replace=False)
        return [notes[i] for i in sorted(chosen)]

    everything = sound_font + detuned
    quiet = pick(everything, QUIET_SOUND_FONT_NOTES) + pick(synthetic, QUIET_SYNTHETIC_NOTES)
    plan.takes["quiet"] = ("quiet", quiet)
    noisy = pick(everything, NOISY_SOUND_FONT_NOTES) + pick(synthetic, NOISY_SYNTHETIC_NOTES)
    for snr in SNRS_DB:
        plan.takes["snr%d" % snr] = ("snr%d" % snr, noisy)
    plan.no_pitch.append(("silence", "silence", 0.0))
    for level in NO_PITCH_DC:
        plan.no_pitch.append(("dc%+.1f" % level, "dc", level))
    for dbfs in NO_PITCH_NOISE_DBFS:
        plan.no_pitch.append(("noise%d" % dbfs, "noise", dbfs))
    return plan
