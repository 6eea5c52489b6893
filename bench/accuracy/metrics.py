"""Scores of one analysis over the corpus, from its readouts and the manifest.

Per note, over the readouts in its steady part (readout time T from 150 ms
after the pluck to 30 dB of decay): whether a frequency is shown, and its
error in cents against the truth track at T - 50 ms (the middle of the
last 100 ms, which the readout has just heard). A reading more than 50
cents off is gross; a gross reading within 50 cents of 2, 3, 4, 5 or 6
times the truth or of 1/2 ... 1/6 of it is an octave (or harmonic) error.
The time to a good reading is from the pluck to the first readout within
5 cents of the truth.

The steadiness of a note is the standard deviation, within its steady part,
of its readings' errors (those not gross): how far the shown deviation
wanders on a held note once the truth's own glide is taken out. The
spread is the same of the readings themselves (in cents around their
mean), glide included; the jitter is the part that changes from one
readout to the next (the standard deviation of successive differences over
the square root of 2), which a slow glide hardly enters. Each needs at
least STEADY_MIN_READINGS readings.

A no-pitch readout is one whose last 250 ms lie wholly in silence, DC or
noise alone: a no-pitch input, or the silence between two notes (of the
clean and quiet takes; the pauses of the noisy takes are noise alone and
are counted apart).
"""
from dataclasses import dataclass, field

import numpy as np

import truth

GROSS_CENTS = 50.0
GOOD_CENTS = 5.0
HEARD_S = 0.05
NO_PITCH_LOOKBACK_S = 0.25
HARMONIC_RATIOS = tuple(k for n in range(2, 7) for k in (n, 1.0 / n))
STEADY_MIN_READINGS = 3


def error_cents(hz, truth_hz):
    return 1200.0 * np.log2(hz / truth_hz)


def is_octave_error(hz, truth_hz):
    return any(abs(error_cents(hz, truth_hz * r)) <= GROSS_CENTS for r in HARMONIC_RATIOS)


@dataclass
class NoteScore:
    take: dict
    note: dict
    steady_readouts: int = 0
    readings: int = 0
    gross: int = 0
    octave: int = 0
    errors: list = field(default_factory=list)  # cents, signed, of the non-gross readings
    shown_hz: list = field(default_factory=list)
    kept_hz: list = field(default_factory=list)  # the readings of errors
    good_after_ms: float = None  # pluck to the first reading within 5 cents

    @property
    def condition(self):
        return self.take["condition"]

    @property
    def wander_cents(self):
        """Standard deviation of the errors; None with too few readings."""
        if len(self.errors) < STEADY_MIN_READINGS:
            return None
        return float(np.std(self.errors, ddof=1))

    @property
    def jitter_cents(self):
        """Readout-to-readout standard deviation; None with too few readings."""
        if len(self.errors) < STEADY_MIN_READINGS:
            return None
        cents = 1200.0 * np.log2(np.asarray(self.kept_hz))
        return float(np.sqrt(np.mean(np.diff(cents) ** 2) / 2.0))

    @property
    def spread_cents(self):
        """Standard deviation of the non-gross readings in cents; None with too few."""
        if len(self.errors) < STEADY_MIN_READINGS:
            return None
        cents = 1200.0 * np.log2(np.asarray(self.kept_hz) / self.kept_hz[0])
        return float(np.std(cents, ddof=1))


def score_note(take, note, track):
    score = NoteScore(take, note)
    pluck = note["pluck"]
    start, end = note["steady"]
    for t, hz in track:
        if t < pluck or t > end + 1e-9:
            continue
        truth_hz = truth.truth_at(note, t - HEARD_S)
        if (score.good_after_ms is None and hz is not None and
                abs(error_cents(hz, truth_hz)) <= GOOD_CENTS):
            score.good_after_ms = (t - pluck) * 1000.0
        if t < start - 1e-9:
            continue
        score.steady_readouts += 1
        if hz is None:
            continue
        score.readings += 1
        score.shown_hz.append(hz)
        error = error_cents(hz, truth_hz)
        if abs(error) > GROSS_CENTS:
            score.gross += 1
            score.octave += is_octave_error(hz, truth_hz)
        else:
            score.errors.append(error)
            score.kept_hz.append(hz)
    return score


def no_pitch_readouts(take, track):
    """(readouts, readouts with a frequency shown) in the take's silent stretches."""
    total = shown = 0
    for t, hz in track:
        if any(a <= t - NO_PITCH_LOOKBACK_S + 1e-9 and t <= b + 1e-9 for a, b in take["gaps"]):
            total += 1
            shown += hz is not None
    return total, shown


@dataclass
class Summary:
    """Totals over a group of notes."""
    notes: int = 0
    steady_readouts: int = 0
    readings: int = 0
    gross: int = 0
    octave: int = 0
    errors: list = field(default_factory=list)
    good_after_ms: list = field(default_factory=list)
    never_good: int = 0
    wanders: list = field(default_factory=list)  # per note with enough readings
    spreads: list = field(default_factory=list)
    jitters: list = field(default_factory=list)

    def add(self, score):
        self.notes += 1
        self.steady_readouts += score.steady_readouts
        self.readings += score.readings
        self.gross += score.gross
        self.octave += score.octave
        self.errors += [abs(e) for e in score.errors]
        if score.good_after_ms is None:
            self.never_good += 1
        else:
            self.good_after_ms.append(score.good_after_ms)
        if score.wander_cents is not None:
            self.wanders.append(score.wander_cents)
            self.spreads.append(score.spread_cents)
            self.jitters.append(score.jitter_cents)
        return self

    def reading_percent(self):
        return percent(self.readings, self.steady_readouts)

    def gross_percent(self):
        return percent(self.gross, self.readings)

    def octave_percent(self):
        return percent(self.octave, self.readings)

    def median_error(self):
        return float(np.median(self.errors)) if self.errors else None

    def p95_error(self):
        return float(np.percentile(self.errors, 95)) if self.errors else None

    def median_wander(self):
        return float(np.median(self.wanders)) if self.wanders else None

    def p95_wander(self):
        return float(np.percentile(self.wanders, 95)) if self.wanders else None

    def largest_wander(self):
        return max(self.wanders) if self.wanders else None

    def median_spread(self):
        return float(np.median(self.spreads)) if self.spreads else None

    def median_jitter(self):
        return float(np.median(self.jitters)) if self.jitters else None


def percent(part, whole):
    return 100.0 * part / whole if whole else None


def summarise(scores, keep=lambda s: True):
    summary = Summary()
    for score in scores:
        if keep(score):
            summary.add(score)
    return summary


def note_badness(score):
    """Ranks notes from worst: missing or gross readings first, then the median error."""
    missed = score.steady_readouts - score.readings
    median = float(np.median(np.abs(score.errors))) if score.errors else 0.0
    return (score.gross + missed) / max(score.steady_readouts, 1), median
