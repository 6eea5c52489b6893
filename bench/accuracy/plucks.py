"""Synthetic plucked strings whose pitch is known by construction.

A stiff string's partials are stretched: partial k lies at
k f0 sqrt(1 + B k^2), B the inharmonicity (about 1e-5 on a thin guitar
string, 1e-4 to 1e-3 on a wound bass string). The pluck is given by its
first partial f1, which is the truth a tuner should read, so partial k is at
k f1 sqrt((1 + B k^2) / (1 + B)).

The spectrum is that of a string plucked at a point p of its length
(amplitude sin(pi k p) / k^2, made less steep so the upper partials stay),
with the fundamental pushed 20 to 26 dB under the second partial, as on
thin-bodied guitars and through bright pickups. Every partial decays
exponentially, the upper ones faster, and a few milliseconds of noise mark
the attack. A note ends with a short fade, like a muted string.
"""
import numpy as np


def pluck(rate, first_partial_hz, seconds, rng, decay_30db_s):
    """One plucked note of `seconds`, peak normalised to 1, starting at sample 0."""
    inharmonicity = float(np.exp(rng.uniform(np.log(2e-5), np.log(4e-4))))
    position = rng.uniform(0.12, 0.3)
    weak_db = rng.uniform(20.0, 26.0)
    t = np.arange(int(seconds * rate)) / rate
    note = np.zeros(len(t))
    tau1 = decay_30db_s / np.log(10 ** 1.5)
    amplitudes = []
    k = 1
    while True:
        stretch = np.sqrt((1 + inharmonicity * k * k) / (1 + inharmonicity))
        f = k * first_partial_hz * stretch
        if f > 0.45 * rate or k > 60:
            break
        amplitudes.append((k, f, abs(np.sin(np.pi * k * position)) / k ** 1.5 + 1e-3 / k))
        k += 1
    second = amplitudes[1][2] if len(amplitudes) > 1 else amplitudes[0][2]
    for k, f, amplitude in amplitudes:
        if k == 1:
            amplitude = second * 10 ** (-weak_db / 20)
        tau = tau1 / (1 + 0.15 * (k - 1))
        phase = rng.uniform(0, 2 * np.pi)
        note += amplitude * np.exp(-t / tau) * np.sin(2 * np.pi * f * t + phase)
    attack = int(0.004 * rate)
    click = rng.standard_normal(attack) * np.linspace(1, 0, attack) * 0.1 * np.abs(note).max()
    note[:attack] += click
    note[:int(0.001 * rate)] *= np.linspace(0, 1, int(0.001 * rate))
    fade = int(0.050 * rate)
    note[-fade:] *= np.linspace(1, 0, fade)
    return note / np.abs(note).max(), {
        "inharmonicity": inharmonicity,
        "weakFundamentalDb": weak_db,
    }
