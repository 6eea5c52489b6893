"""Scores the strum analysis on the strum corpus (scripts/accuracy --strum runs this).

    strum_score.py --corpus DIR --reader PATH --out DIR [--jobs N]

Runs the reader (strum_readings, or tuner-cli, as tuner-cli --strum
--json: both print one JSON line per readout with "time" and "strings")
over every take with the take's tuning, and scores each played
string over its steady part (readouts from 0.35 s after its onset to its
release), against its truth track at T - 50 ms (the middle of the last
100 ms, which the readout has just heard):
  Median, 95th    absolute error in cents of the readings that are not gross
  Gross %         readings more than 50 cents off
  Coverage %      steady readouts with a reading
  Unplayed        readings of a string while it does not sound: no note of
                  it began before the readout and was let go less than
                  0.5 s before it (must be none)
  To 5 c          time from the strum (its first string's onset) to the
                  string's first reading within 5 cents: median and 90th
                  percentile, in ms, over the played strings; "never" apart
Prints one Markdown table by condition, kind, instrument and tuning; the
same with the strings by position goes to OUT/strum-accuracy.md, every
string's figures to OUT/strum-strings.tsv.
"""
import argparse
import json
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

import numpy as np

GROSS_CENTS = 50.0
GOOD_CENTS = 5.0
HEARD_S = 0.05
TAIL_S = 0.5


def cents(hz, reference):
    return 1200.0 * np.log2(hz / reference)


def truth_at(string, t):
    times = [w[0] for w in string["track"]]
    values = [w[1] for w in string["track"]]
    return float(np.interp(t, times, values))


def read_take(reader, corpus, take):
    command = [reader, "--tuning", take["tuning"], os.path.join(corpus, take["file"])]
    if os.path.basename(reader).startswith("tuner-cli"):
        command = [reader, "--strum", "--json", "--tuning", take["tuning"],
                   os.path.join(corpus, take["file"])]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    readouts = []
    for line in output.splitlines():
        readout = json.loads(line)
        readouts.append((float(readout["time"]), readout["strings"]))
    return readouts


def score_take(take, readouts):
    """One record per played string, and the take's unplayed readings."""
    records = []
    notes = [s for chord in take["chords"] for s in chord["strings"]]
    for chord in take["chords"]:
        for string in chord["strings"]:
            start, end = string["steady"]
            steady = readings = gross = 0
            errors = []
            good_after = None
            for t, strings in readouts:
                reading = strings[string["index"]]
                if good_after is None and t >= chord["strum"] and reading and \
                        abs(cents(reading["frequencyHz"], truth_at(string, t - HEARD_S))) <= \
                        GOOD_CENTS and t <= string["release"]:
                    good_after = (t - chord["strum"]) * 1000.0
                if t < start or t > end:
                    continue
                steady += 1
                if not reading:
                    continue
                readings += 1
                error = cents(reading["frequencyHz"], truth_at(string, t - HEARD_S))
                if abs(error) > GROSS_CENTS:
                    gross += 1
                else:
                    errors.append(error)
            records.append({"take": take["file"], "condition": take["condition"],
                            "instrument": take["instrument"], "tuning": take["tuning"],
                            "kind": chord["kind"], "string": string["index"],
                            "key": string["key"], "steady": steady, "readings": readings,
                            "gross": gross, "errors": errors, "goodAfterMs": good_after})
    unplayed = 0
    for t, strings in readouts:
        for index, reading in enumerate(strings):
            if reading and not any(n["index"] == index and n["onset"] <= t <= n["release"] +
                                   TAIL_S for n in notes):
                unplayed += 1
    return records, unplayed


def summary(records, unplayed):
    errors = np.abs([e for r in records for e in r["errors"]])
    readings = sum(r["readings"] for r in records)
    steady = sum(r["steady"] for r in records)
    gross = sum(r["gross"] for r in records)
    good = [r["goodAfterMs"] for r in records if r["goodAfterMs"] is not None]
    never = sum(1 for r in records if r["goodAfterMs"] is None)
    return {
        "strings": len(records),
        "median": float(np.median(errors)) if len(errors) else float("nan"),
        "p95": float(np.percentile(errors, 95)) if len(errors) else float("nan"),
        "gross": 100.0 * gross / readings if readings else 0.0,
        "coverage": 100.0 * readings / steady if steady else 0.0,
        "unplayed": unplayed,
        "goodMedian": float(np.median(good)) if good else float("nan"),
        "goodP90": float(np.percentile(good, 90)) if good else float("nan"),
        "never": never,
    }


HEADER = ("| {title} | Strings | Median error ¢ | 95th pct ¢ | Gross % | Coverage % | "
          "Unplayed readings | Strum to within 5 ¢, ms: median / 90th pct |\n"
          "|---|---:|---:|---:|---:|---:|---:|---|\n")


def row(name, s):
    never = " (%d never)" % s["never"] if s["never"] else ""
    unplayed = "—" if s["unplayed"] is None else "%d" % s["unplayed"]
    return "| %s | %d | %.2f | %.2f | %.1f | %.1f | %s | %.0f / %.0f%s |\n" % (
        name, s["strings"], s["median"], s["p95"], s["gross"], s["coverage"], unplayed,
        s["goodMedian"], s["goodP90"], never)


def table(title, groups, records, unplayed_by_take):
    text = HEADER.replace("{title}", title)
    for name, keep in groups:
        chosen = [r for r in records if keep(r)]
        if not chosen:
            continue
        takes = {r["take"] for r in chosen}
        # Unplayed readings belong to takes, not to chord kinds or positions.
        whole_takes = all(keep(r) for r in records if r["take"] in takes)
        unplayed = sum(unplayed_by_take[t] for t in takes) if whole_takes else None
        text += row(name, summary(chosen, unplayed))
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    with open(os.path.join(args.corpus, "strum-manifest.json")) as f:
        manifest = json.load(f)
    takes = manifest["takes"]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = list(pool.map(lambda take: read_take(args.reader, args.corpus, take), takes))
    records = []
    unplayed_by_take = {}
    for take, readouts in zip(takes, runs):
        take_records, unplayed = score_take(take, readouts)
        records += take_records
        unplayed_by_take[take["file"]] = unplayed
    conditions = sorted({t["condition"] for t in takes})
    main_groups = [("all", lambda r: True)]
    main_groups += [(c, lambda r, c=c: r["condition"] == c) for c in conditions]
    clean = [r for r in records if r["condition"] == "clean"]
    by_kind = [(k, lambda r, k=k: r["kind"] == k)
               for k in ("down", "up", "once", "partial", "single")]
    by_instrument = [(i, lambda r, i=i: r["instrument"] == i)
                     for i in dict.fromkeys(t["instrument"] for t in takes)]
    by_tuning = [(u, lambda r, u=u: r["tuning"] == u)
                 for u in dict.fromkeys(t["tuning"] for t in takes)]
    by_string = [("string %d" % (s + 1), lambda r, s=s: r["string"] == s) for s in range(7)]
    overview = table("Strum analysis", main_groups, records, unplayed_by_take)
    print(overview, end="")
    details = ("# Strum analysis accuracy\n\n" + overview +
               "\n## Clean takes by kind of strum\n\n" +
               table("Kind", by_kind, clean, unplayed_by_take) +
               "\n## Clean takes by instrument\n\n" +
               table("Instrument", by_instrument, clean, unplayed_by_take) +
               "\n## Clean takes by tuning\n\n" +
               table("Tuning", by_tuning, clean, unplayed_by_take) +
               "\n## 20 dB SNR by tuning\n\n" +
               table("Tuning", by_tuning, [r for r in records if r["condition"] != "clean"],
                     unplayed_by_take) +
               "\n## Clean takes by string, low to high\n\n" +
               table("String", by_string, clean, unplayed_by_take))
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "strum-accuracy.md"), "w") as out:
        out.write(details)
    with open(os.path.join(args.out, "strum-strings.tsv"), "w") as out:
        out.write("take\tkind\tstring\tkey\tsteady\treadings\tgross\tmedianCents\tmaxCents\t"
                  "goodAfterMs\n")
        for r in records:
            errors = np.abs(r["errors"])
            out.write("%s\t%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s\n" % (
                r["take"], r["kind"], r["string"], r["key"], r["steady"], r["readings"],
                r["gross"], "%.2f" % np.median(errors) if len(errors) else "",
                "%.2f" % errors.max() if len(errors) else "",
                "%.0f" % r["goodAfterMs"] if r["goodAfterMs"] is not None else "never"))


if __name__ == "__main__":
    main()
