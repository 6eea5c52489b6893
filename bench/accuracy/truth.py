"""The true pitch of a recorded note, measured without any pitch detector.

The truth is the frequency of the string's first partial, its fundamental.

Each of the first eight partials is followed by its phase. The signal is
shifted down by a rough estimate of the partial's frequency (heterodyne:
multiplied by exp(-2 pi i f t)) and low-passed by three moving averages one
period of the first partial long, whose zeros fall on every multiple of the
first partial's frequency: the other partials (and the mirror image of this
one) vanish and only this partial is left near 0 Hz. The unwrapped phase of
what remains rises with the partial's offset from the estimate; a straight
line fitted to it (weighted by the partial's power, so the quieter end of a
window counts less) gives the partial's mean frequency over any stretch.

On a stiff string partial k lies at k f0 sqrt(1 + B k^2): the upper
partials are sharp, by about 865.6 B (k^2 - 1) cents against k times the
first. The squares of the partials' frequencies divided by their numbers
lie on a straight line in k^2; that line is fitted, each partial weighted
by its amplitude and B held at zero or above, and every partial then
stands for a first partial, f_k / k sqrt((1 + B) / (1 + B k^2)). The truth
is their amplitude-weighted mean. So a fundamental 25 to 35 dB
under the other partials, or disturbed by a body resonance beating with
it, is outvoted by the partials above it, and a clean harmonic note gives
its first partial. Partials more than 40 dB under the loudest, or whose
100 ms track scatters by more than 2 cents from window to window (buried
in a sound font's codec noise), are left out. The weighted RMS distance of
their first partials from the truth is kept as the note's misfit: a few
cents tell that its partials do not agree on one pitch.

Plucked strings glide (a sound font's samples by up to 20 cents over a
note), so the truth is a track: the same fit with the same stretch over
windows of 300 ms every 50 ms.

The note's timing comes from its envelope: the pluck is where the 5 ms RMS
first comes within 20 dB of its maximum; the steady part runs from 150 ms
after the pluck to where the 50 ms RMS has fallen 30 dB under its peak. The
track stops where the note is let go (the release only lowers the level,
and its fast fall would let the other partials through the averages); the
truth after that is the track's last value.
"""
import numpy as np

STEADY_DELAY_S = 0.150
STEADY_DECAY_DB = 30.0
TRACK_WINDOW_S = 0.300
JITTER_WINDOW_S = 0.100
TRACK_STEP_S = 0.050
PARTIALS_MEASURED = 8
MAX_JITTER_CENTS = 2.0
LOWEST_LEVEL_DB = -40.0


def cents(f, reference):
    return 1200.0 * np.log2(f / reference)


def rms_envelope_db(x, rate, window_s, hop_s):
    """RMS level in dB of windows of window_s every hop_s; times are window ends."""
    window = max(1, int(round(window_s * rate)))
    hop = max(1, int(round(hop_s * rate)))
    power = np.concatenate(([0.0], np.cumsum(np.asarray(x, dtype=float) ** 2)))
    ends = np.arange(window, len(x) + 1, hop)
    mean_power = (power[ends] - power[ends - window]) / window
    return ends / rate, 10.0 * np.log10(mean_power + 1e-30)


def note_timing(x, rate):
    """Pluck time, steady start and steady end in seconds from the clip's start."""
    times, fine = rms_envelope_db(x, rate, 0.005, 0.001)
    pluck = times[np.argmax(fine >= fine.max() - 20.0)] - 0.005
    times, coarse = rms_envelope_db(x, rate, 0.050, 0.010)
    peak_index = int(np.argmax(coarse))
    decayed = np.nonzero(coarse[peak_index:] < coarse[peak_index] - STEADY_DECAY_DB)[0]
    end_index = peak_index + decayed[0] if len(decayed) else len(coarse) - 1
    return pluck, pluck + STEADY_DELAY_S, times[end_index]


class Spectrum:
    """The magnitude spectrum of a stretch of the note, eightfold zero-padded."""

    def __init__(self, segment, rate):
        n = len(segment)
        size = 1 << int(np.ceil(np.log2(n * 8)))
        window = np.hanning(n)
        self.magnitude = np.abs(np.fft.rfft(segment * window, size)) * 2.0 / window.sum()
        self.hz_per_bin = rate / size

    def peak(self, low_hz, high_hz):
        """Frequency and amplitude of the largest peak between two bounds."""
        low = max(int(np.ceil(low_hz / self.hz_per_bin)), 1)
        high = min(int(high_hz / self.hz_per_bin), len(self.magnitude) - 2)
        i = low + int(np.argmax(self.magnitude[low:high + 1]))
        a, b, c = np.log(self.magnitude[i - 1:i + 2] + 1e-30)
        shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0.0
        return (i + shift) * self.hz_per_bin, self.magnitude[i]


def moving_average(x, length):
    """Centred mean over `length` samples (the ends see a shorter window)."""
    total = np.concatenate(([0], np.cumsum(x)))
    half = length // 2
    ends = np.clip(np.arange(len(x)) + length - half, 0, len(x))
    starts = np.clip(np.arange(len(x)) - half, 0, len(x))
    return (total[ends] - total[starts]) / length


class PartialPhase:
    """One partial heterodyned to near 0 Hz: its phase and power over time."""

    def __init__(self, x, rate, centre_hz, first_hz):
        t = np.arange(len(x)) / rate
        base = x * np.exp(-2j * np.pi * centre_hz * t)
        period = max(1, int(round(rate / first_hz)))
        for _ in range(3):
            base = moving_average(base, period)
        step = max(1, period // 8)
        self.centre_hz = centre_hz
        self.times = t[::step]
        self.phase = np.unwrap(np.angle(base[::step]))
        self.power = np.abs(base[::step]) ** 2

    def mean_frequency(self, start_s, end_s):
        """The power-weighted straight-line fit of the phase over an interval."""
        inside = (self.times >= start_s) & (self.times < end_s)
        t, phase, weight = self.times[inside], self.phase[inside], np.sqrt(self.power[inside])
        design = np.vstack([t - t.mean(), np.ones(len(t))]).T * weight[:, None]
        slope, _ = np.linalg.lstsq(design, phase * weight, rcond=None)[0]
        return self.centre_hz + slope / (2.0 * np.pi)


def window_starts(start_s, end_s, window_s, reach_s):
    """Start times of windows of window_s every TRACK_STEP_S within [start_s, end_s].

    reach_s is how far the moving averages look beyond a window.
    """
    last = end_s - window_s - reach_s
    count = int(np.floor((last - start_s) / TRACK_STEP_S + 1e-9)) + 1
    return [start_s + i * TRACK_STEP_S for i in range(max(count, 0))]


class PartialTrack:
    """Partial `number` of a note: its level, mean frequency, jitter and track."""

    def __init__(self, x, rate, spectrum, number, first_hz, start_s, end_s):
        guess = number * first_hz
        centre, amplitude = spectrum.peak(guess - 0.3 * first_hz, guess + 0.3 * first_hz)
        phase = PartialPhase(x, rate, centre, first_hz)
        reach = 1.5 / first_hz
        self.number = number
        self.amplitude = amplitude
        self.mean_hz = phase.mean_frequency(start_s, end_s - reach)
        self.track = [phase.mean_frequency(t, t + TRACK_WINDOW_S)
                      for t in window_starts(start_s, end_s, TRACK_WINDOW_S, reach)]
        short = [phase.mean_frequency(t, t + JITTER_WINDOW_S)
                 for t in window_starts(start_s, end_s, JITTER_WINDOW_S, reach)]
        self.jitter_cents = scatter_cents(short, self.mean_hz)


def scatter_cents(frequencies, reference):
    """How much a track scatters from window to window, in cents.

    The median absolute second difference, scaled to the standard deviation
    of white noise: a glide or a slow wobble has almost none, a partial
    buried in noise has a lot.
    """
    values = np.array([cents(f, reference) for f in frequencies])
    if len(values) < 3:
        return 0.0
    return float(np.median(np.abs(np.diff(values, 2))) / 0.6745 / np.sqrt(6.0))


def fit_stiff_string(numbers, ratios, weights):
    """Inharmonicity B >= 0 of the weighted stiff-string fit to the partials.

    ratios are each partial's frequency over its number, in any unit. Their
    squares lie on a straight line in k^2, (f_k / k)^2 = f0^2 (1 + B k^2),
    so the fit is linear.
    """
    numbers, weights = np.asarray(numbers, dtype=float), np.asarray(weights)
    squares = np.asarray(ratios) ** 2
    if len(numbers) < 2:
        return 0.0
    design = np.vstack([np.ones(len(numbers)), numbers ** 2]).T * np.sqrt(weights)[:, None]
    f0_squared, slope = np.linalg.lstsq(design, squares * np.sqrt(weights), rcond=None)[0]
    return max(slope / f0_squared, 0.0)


def first_partial_hz(partial_hz, number, inharmonicity):
    """The first partial's frequency that partial `number` at partial_hz stands for."""
    return partial_hz / number * np.sqrt((1 + inharmonicity) / (1 + inharmonicity * number ** 2))


def weighted_cents_mean(frequencies, weights, reference):
    return reference * 2 ** (np.average([cents(f, reference) for f in frequencies],
                                        weights=weights) / 1200.0)


def measure_note(x, rate, nominal_hz, release_s, without_first=False):
    """Truth of one clean note clip: timing, fundamental frequency and its track.

    nominal_hz is what the note was meant to be (MIDI key and bend); the
    search starts one semitone either side of it. release_s is when the
    note was let go (a sound font's note-off, a synthetic note's fade).
    without_first leaves the first partial out of the fit (the self-check
    uses it to test the fit from the upper partials alone).
    """
    x = np.asarray(x, dtype=float)
    pluck, steady_start, steady_end = note_timing(x, rate)
    spectrum = Spectrum(x[int(steady_start * rate):int(steady_end * rate)], rate)
    rough_hz, _ = spectrum.peak(nominal_hz * 2 ** (-1 / 12), nominal_hz * 2 ** (1 / 12))
    end = min(steady_end, release_s)
    partials = [PartialTrack(x, rate, spectrum, k, rough_hz, steady_start, end)
                for k in range(1, PARTIALS_MEASURED + 1) if (k + 0.3) * rough_hz < 0.45 * rate]
    if not partials[0].track:
        raise ValueError("the note is held for less than %.1f s after its steady part starts" %
                         TRACK_WINDOW_S)
    loudest = max(p.amplitude for p in partials)
    used = [p for p in partials
            if p.jitter_cents <= MAX_JITTER_CENTS and
            20 * np.log10(p.amplitude / loudest) >= LOWEST_LEVEL_DB and
            not (without_first and p.number == 1)]
    if not used:
        used = [min(partials, key=lambda p: p.jitter_cents)]
    weights = [p.amplitude for p in used]
    b = fit_stiff_string([p.number for p in used], [p.mean_hz / p.number for p in used],
                         weights)
    estimates = [first_partial_hz(p.mean_hz, p.number, b) for p in used]
    truth_hz = weighted_cents_mean(estimates, weights, rough_hz)
    misfit = np.sqrt(np.average([cents(f, truth_hz) ** 2 for f in estimates], weights=weights))
    track = []
    times = window_starts(steady_start, end, TRACK_WINDOW_S, 1.5 / rough_hz)
    for i, t in enumerate(times):
        window = [first_partial_hz(p.track[i], p.number, b) for p in used]
        track.append((t + TRACK_WINDOW_S / 2, weighted_cents_mean(window, weights, rough_hz)))
    return {
        "truthHz": truth_hz,
        "track": track,
        "driftCents": cents(track[-1][1], track[0][1]),
        "inharmonicity": b,
        "misfitCents": float(misfit),
        "partialsUsed": [p.number for p in used],
        "partialCents": [cents(p.mean_hz / p.number, truth_hz) for p in partials],
        "partialLevelsDb": [20 * np.log10(p.amplitude / loudest) for p in partials],
        "partialJitterCents": [p.jitter_cents for p in partials],
        "pluck": pluck,
        "steady": [steady_start, steady_end],
    }


def truth_at(note, t):
    """The truth track's value at time t (held at either end)."""
    times = [w[0] for w in note["track"]]
    values = [w[1] for w in note["track"]]
    return float(np.interp(t, times, values))
