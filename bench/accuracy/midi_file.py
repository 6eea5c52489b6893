"""Standard MIDI files, written byte by byte: one track of timed events.

Only what the corpus needs: a tempo, program changes, the pitch-bend range,
pitch bends and notes on one channel. Times are in seconds; the file runs at
a fixed 1000 ticks per second (tempo 500000 us per quarter note, 500 ticks
per quarter), fine enough to place a note within a millisecond.
"""
import struct

TICKS_PER_QUARTER = 500
MICROSECONDS_PER_QUARTER = 500000
TICKS_PER_SECOND = TICKS_PER_QUARTER * 1000000 // MICROSECONDS_PER_QUARTER
BEND_RANGE_SEMITONES = 2


def variable_length(value):
    """A MIDI variable-length quantity: 7 bits a byte, high bit = more."""
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(groups))


def bend_value(cents):
    """The 14-bit pitch-bend value for a detune in cents (centre 8192)."""
    steps = round(8192 + cents / (100.0 * BEND_RANGE_SEMITONES) * 8192)
    return max(0, min(16383, steps))


def bend_cents(value):
    """The detune in cents that a 14-bit pitch-bend value stands for."""
    return (value - 8192) / 8192 * 100.0 * BEND_RANGE_SEMITONES


class Track:
    """Events on MIDI channel 0, collected in any order, sorted when written."""

    def __init__(self):
        self.events = []  # (tick, order, bytes)

    def _add(self, seconds, data):
        self.events.append((round(seconds * TICKS_PER_SECOND), len(self.events), data))

    def tempo(self, seconds=0.0):
        self._add(seconds, b"\xFF\x51\x03" + MICROSECONDS_PER_QUARTER.to_bytes(3, "big"))

    def program(self, seconds, number):
        self._add(seconds, bytes([0xC0, number]))

    def bend_range(self, seconds, semitones=BEND_RANGE_SEMITONES):
        # Registered parameter 0 (pitch-bend sensitivity), then close it.
        for controller, value in ((101, 0), (100, 0), (6, semitones), (38, 0), (101, 127),
                                  (100, 127)):
            self._add(seconds, bytes([0xB0, controller, value]))

    def bend(self, seconds, value):
        self._add(seconds, bytes([0xE0, value & 0x7F, value >> 7]))

    def note(self, start, duration, key, velocity=100):
        self._add(start, bytes([0x90, key, velocity]))
        self._add(start + duration, bytes([0x80, key, 0]))

    def end(self, seconds):
        self._add(seconds, b"\xFF\x2F\x00")

    def to_bytes(self):
        body = b""
        last_tick = 0
        for tick, _, data in sorted(self.events):
            body += variable_length(tick - last_tick) + data
            last_tick = tick
        if not body.endswith(b"\xFF\x2F\x00"):
            body += variable_length(0) + b"\xFF\x2F\x00"
        header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_QUARTER)
        return header + b"MTrk" + struct.pack(">I", len(body)) + body

    def save(self, path):
        with open(path, "wb") as out:
            out.write(self.to_bytes())
