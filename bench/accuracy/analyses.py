"""The analyses under test and their peers, each run on a whole take.

Every runner answers the same question at the tuner's readout times
(every 100 ms of audio, from 0.1 s to the end of the file): which frequency
is shown then, or none. The tuner's analyses are run through tuner-cli
--json. The peers are sampled causally, as a tuner would have to show
them: at readout time T, the latest frame whose analysis window ends at or
before T.

- aubio-yin: `aubiopitch -p yin` with a window and hop of 100 ms (lags to
  20 Hz), and its silence gate at -53 dB RMS, the RMS of a sine whose peak
  is at the tuner's level gate (0.003168 of full scale). It prints each
  frame at the start of its hop and analyses the window that ends one hop
  later, so readout T takes the frame printed at T - 0.1 s.
- praat-ac: Praat's `To Pitch (ac)` with floor 27 Hz, ceiling 1400 Hz and
  its other settings at their defaults, frames every 10 ms; its window is
  3 periods of the floor (111 ms) centred on the frame, so readout T takes
  the latest frame centred at or before T - 55.6 ms.
"""
import json
import os
import subprocess
import sys

import numpy as np

READOUT_S = 0.1
HERE = os.path.dirname(os.path.abspath(__file__))
PRAAT_FLOOR_HZ = 27.0
PRAAT_CEILING_HZ = 1400.0
AUBIO_SILENCE_DB = -53


def readout_times(seconds):
    count = int(np.floor(seconds / READOUT_S + 1e-6))
    return [round((i + 1) * READOUT_S, 3) for i in range(count)]


class TunerCli:
    """One of tuner-cli's analyses; mode None runs it without --analysis."""
    cached = False

    def __init__(self, name, cli, mode):
        self.name = name
        self.cli = cli
        self.mode = mode

    def settings(self):
        return "tuner-cli --json" + (" --analysis " + self.mode if self.mode else "")

    def run(self, path, rate, seconds):
        command = [self.cli, "--json"] + (["--analysis", self.mode] if self.mode else []) + [path]
        output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
        shown = {}
        for line in output.splitlines():
            readout = json.loads(line)
            hz = readout.get("frequencyHz") if readout["kind"] == "reading" else None
            shown[round(readout["time"], 3)] = hz
        return [(t, shown.get(t)) for t in readout_times(seconds)]


class AubioYin:
    name = "aubio-yin"
    cached = True

    def settings(self):
        return "aubiopitch -p yin -B rate/10 -H rate/10 -s %d" % AUBIO_SILENCE_DB

    def run(self, path, rate, seconds):
        hop = rate // 10
        output = subprocess.run(
            ["aubiopitch", "-i", path, "-p", "yin", "-B", str(hop), "-H", str(hop),
             "-s", str(AUBIO_SILENCE_DB)], check=True, capture_output=True, text=True).stdout
        frames = {}
        for line in output.splitlines():
            start, hz = line.split()
            frames[int(round(float(start) * rate / hop))] = float(hz)
        track = []
        for t in readout_times(seconds):
            hz = frames.get(int(round(t * 10)) - 1, 0.0)
            track.append((t, hz if hz > 0 else None))
        return track


class PraatAc:
    name = "praat-ac"
    cached = True

    def settings(self):
        return "praat To Pitch (ac) floor %g ceiling %g" % (PRAAT_FLOOR_HZ, PRAAT_CEILING_HZ)

    def run(self, path, rate, seconds):
        out = path + ".praat.txt"
        try:
            subprocess.run(["praat", "--run", os.path.join(HERE, "pitch_ac.praat"),
                            os.path.abspath(path), os.path.abspath(out), str(PRAAT_FLOOR_HZ),
                            str(PRAAT_CEILING_HZ)], check=True, capture_output=True)
            with open(out) as f:
                lines = f.read().splitlines()
        finally:
            if os.path.exists(out):
                os.remove(out)
        _, count, first, step = lines[0].split()
        count, first, step = int(count), float(first), float(step)
        voiced = {}
        for line in lines[1:]:
            centre, hz = line.split()
            voiced[int(round((float(centre) - first) / step))] = float(hz)
        half_window = 3.0 / PRAAT_FLOOR_HZ / 2.0
        track = []
        for t in readout_times(seconds):
            frame = int(np.floor((t - half_window - first) / step + 1e-6))
            track.append((t, voiced.get(frame) if 0 <= frame < count else None))
        return track


def cli_analyses(cli, probe_file):
    """The tuner's analyses that this tuner-cli offers.

    Without --analysis in its help, tuner-cli has the standard analysis
    only. With it, the precise one counts once tuner-cli accepts it: it is
    tried on probe_file, a short file of the corpus.
    """
    help_text = subprocess.run([cli, "--help"], capture_output=True, text=True).stdout
    if "--analysis" not in help_text:
        return [TunerCli("standard", cli, None)]
    chosen = [TunerCli("standard", cli, "standard")]
    probe = subprocess.run([cli, "--json", "--analysis", "precise", probe_file],
                           capture_output=True, text=True)
    if probe.returncode == 0:
        chosen.append(TunerCli("precise", cli, "precise"))
    else:
        reason = (probe.stderr.splitlines() or ["exit status %d" % probe.returncode])[0]
        print("tuner-cli does not run --analysis precise yet (%s): shown as n/a" % reason,
              file=sys.stderr)
    return chosen


def all_analyses(cli, probe_file):
    return cli_analyses(cli, probe_file) + [AubioYin(), PraatAc()]
