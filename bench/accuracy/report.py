"""The scores as Markdown tables and per-note TSV."""
import numpy as np

import metrics

REGISTERS = ((0, 50, "below 50 Hz (B0-G1)"), (50, 100, "50-100 Hz"), (100, 200, "100-200 Hz"),
             (200, 400, "200-400 Hz"), (400, 800, "400-800 Hz"),
             (800, 1e9, "800 Hz and above (to E6)"))

MAIN_COLUMNS = (
    "Analysis", "Readings % (clean)", "Gross % (clean)", "Octave % (clean)",
    "Gross % (10 dB SNR)", "Octave % (10 dB SNR)", "Median error ¢", "95th pct ¢",
    "Shown on no-pitch inputs %", "Shown between notes %",
    "Pluck to within 5 ¢, ms: median / worst", "Quiet notes: readings %",
    "Sd within a note ¢ (clean, median)")


def fmt(value, digits=1):
    return "n/a" if value is None else "%.*f" % (digits, value)


def markdown(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def condition_is(*conditions):
    return lambda score: score.condition in conditions


def latency_cell(summary):
    if not summary.good_after_ms:
        return "never"
    cell = "%.0f / %.0f" % (np.median(summary.good_after_ms), max(summary.good_after_ms))
    if summary.never_good:
        cell += " (%d never)" % summary.never_good
    return cell


def no_pitch_percent(groups, keep):
    total = sum(t for g, (t, _) in groups.items() if keep(g))
    shown = sum(s for g, (_, s) in groups.items() if keep(g))
    return metrics.percent(shown, total)


def main_row(name, result):
    if result is None:
        return [name] + ["n/a"] * (len(MAIN_COLUMNS) - 1)
    scores, groups = result
    clean = metrics.summarise(scores, condition_is("clean"))
    noisy = metrics.summarise(scores, condition_is("snr10"))
    quiet = metrics.summarise(scores, condition_is("quiet"))
    return [
        name,
        fmt(clean.reading_percent()),
        fmt(clean.gross_percent()),
        fmt(clean.octave_percent()),
        fmt(noisy.gross_percent()),
        fmt(noisy.octave_percent()),
        fmt(clean.median_error(), 2),
        fmt(clean.p95_error(), 2),
        fmt(no_pitch_percent(groups, lambda g: g.startswith("input "))),
        fmt(no_pitch_percent(groups, lambda g: g == "silence between notes")),
        latency_cell(clean),
        fmt(quiet.reading_percent()),
        fmt(clean.median_wander(), 3),
    ]


def main_table(names, results):
    return markdown(MAIN_COLUMNS, [main_row(n, results.get(n)) for n in names])


def from_source(condition, source):
    return lambda score: score.condition == condition and score.note["source"] == source


STEADINESS_GROUPS = (
    ("clean, synthetic", from_source("clean", "synthetic")),
    ("clean, instruments", from_source("clean", "fluidsynth")),
    ("quiet", condition_is("quiet")),
    ("20 dB SNR, synthetic", from_source("snr20", "synthetic")),
    ("20 dB SNR, instruments", from_source("snr20", "fluidsynth")),
    ("10 dB SNR, synthetic", from_source("snr10", "synthetic")),
    ("10 dB SNR, instruments", from_source("snr10", "fluidsynth")),
)


def summary_rows(names, results, groups, header, cells):
    """A row per analysis and group: its name, the group's and cells(summary),
    for the groups whose cells are not None."""
    rows = []
    for name in names:
        if name not in results:
            continue
        scores, _ = results[name]
        for label, keep in groups:
            row = cells(metrics.summarise(scores, keep))
            if row is not None:
                rows.append([name, label] + row)
    return markdown(header, rows)


def steadiness_cells(s):
    if not s.wanders:
        return None
    return [str(len(s.wanders)), fmt(s.median_wander(), 3), fmt(s.p95_wander(), 3),
            fmt(s.largest_wander(), 3), fmt(s.median_jitter(), 3), fmt(s.median_spread(), 3)]


def steadiness_table(names, results):
    """Per analysis and group: how much the readings wander within a note."""
    header = ("Analysis", "Group", "Notes", "Sd of the error ¢: median", "95th pct", "largest",
              "Readout to readout ¢: median", "Sd of the readings ¢: median")
    return summary_rows(names, results, STEADINESS_GROUPS, header, steadiness_cells)


def group_cells(s):
    if not s.notes:
        return None
    return [str(s.notes), str(s.steady_readouts), fmt(s.reading_percent()),
            fmt(s.gross_percent()), fmt(s.octave_percent()), fmt(s.median_error(), 2),
            fmt(s.p95_error(), 2), latency_cell(s)]


def group_rows(names, results, groups):
    header = ("Analysis", "Group", "Notes", "Readouts", "Readings %", "Gross %", "Octave %",
              "Median ¢", "95th pct ¢", "Pluck to within 5 ¢, ms")
    return summary_rows(names, results, groups, header, group_cells)


def no_pitch_rows(names, results):
    labels = sorted({g for name in names if name in results for g in results[name][1]})
    header = ["Analysis"] + labels
    rows = []
    for name in names:
        if name not in results:
            continue
        groups = results[name][1]
        rows.append([name] + ["%s (%d)" % (fmt(metrics.percent(groups[g][1], groups[g][0])),
                                           groups[g][0]) for g in labels])
    return markdown(header, rows)


def corpus_summary(manifest):
    notes = {}
    for take in manifest["takes"]:
        key = (take["rate"], take["condition"] if take["kind"] == "notes" else "no-pitch")
        notes[key] = notes.get(key, 0) + max(len(take["notes"]), 1)
    seconds = sum(t["seconds"] for t in manifest["takes"])
    parts = ", ".join("%d Hz %s: %d" % (rate, condition, count)
                      for (rate, condition), count in sorted(notes.items()))
    checks = ", ".join("%s Hz: %.5f ¢ (mean), %.5f ¢ (a 300 ms window), %.5f ¢ (mean from "
                       "the upper partials alone)" % (rate, c["meanCents"], c["trackCents"],
                                                      c["upperPartialsCents"])
                       for rate, c in manifest["selfCheck"].items())
    return ("Corpus: %.0f s of audio; notes (or no-pitch inputs) by rate and condition: %s.\n"
            "Truth self-check, measured against constructed pitch of the synthetic notes, "
            "largest difference: %s.\n" % (seconds, parts, checks))


def full_report(names, results, manifest, table):
    clean = condition_is("clean")
    conditions = [(c, condition_is(c)) for c in ("clean", "quiet", "snr20", "snr10")]
    sources = [(s, lambda score, s=s: clean(score) and score.note["instrument"] == s)
               for s in ("nylon", "steel", "electric", "fingerbass", "pickbass", "pluck")]
    sources.append(("detuned (clean)", lambda score: clean(score) and score.note["detuneCents"]
                    != 0 and score.note["source"] == "fluidsynth"))
    registers = [(label, lambda score, lo=lo, hi=hi: clean(score) and
                  lo <= score.note["truthHz"] < hi) for lo, hi, label in REGISTERS]
    rates = [("%d Hz" % r, lambda score, r=r: clean(score) and score.take["rate"] == r)
             for r in (44100, 48000)]
    return "\n\n".join([
        "# Accuracy of the pitch analyses", corpus_summary(manifest), table,
        "## By condition", group_rows(names, results, conditions),
        "## Clean notes by source (pluck: synthetic)", group_rows(names, results, sources),
        "## Clean notes by register", group_rows(names, results, registers),
        "## Clean notes by sample rate", group_rows(names, results, rates),
        "## Readouts showing a note without one (readouts counted in brackets)",
        no_pitch_rows(names, results),
        "## Steadiness: the standard deviation of the readings within a note's steady part",
        steadiness_table(names, results),
    ]) + "\n"


def note_row(score):
    errors = score.errors
    shown = score.shown_hz
    return [score.take["file"], score.note["id"], score.condition,
            "%.3f" % score.note["pluck"], "%.4f" % score.note["truthHz"],
            str(score.steady_readouts), str(score.readings), str(score.gross),
            str(score.octave),
            "%.2f" % np.median(np.abs(errors)) if errors else "-",
            "%+.2f" % np.mean(errors) if errors else "-",
            "%.3f" % np.median(shown) if shown else "-",
            "-" if score.good_after_ms is None else "%.0f" % score.good_after_ms,
            "-" if score.wander_cents is None else "%.3f" % score.wander_cents]


NOTE_COLUMNS = ("take", "note", "condition", "pluckS", "truthHz", "steadyReadouts", "readings",
                "gross", "octave", "medianAbsCents", "meanCents", "medianShownHz",
                "goodAfterMs", "errorSdCents")


def write_note_table(path, scores):
    with open(path, "w") as f:
        f.write("\t".join(NOTE_COLUMNS) + "\n")
        for score in scores:
            f.write("\t".join(note_row(score)) + "\n")


def worst_notes(name, scores, count, condition):
    chosen = [s for s in scores if s.condition == condition and s.steady_readouts]
    chosen.sort(key=metrics.note_badness, reverse=True)
    header = ("Take", "Note", "Pluck s", "Truth Hz", "Readings", "Gross", "Octave",
              "Median |¢|", "Mean ¢", "Shown Hz (median)", "Within 5 ¢ after ms", "Sd ¢")
    rows = [[r[0], r[1]] + r[3:5] + ["%s/%s" % (r[6], r[5])] + r[7:] for r in
            (note_row(s) for s in chosen[:count])]
    return "Worst %s notes for %s:\n\n%s" % (condition, name, markdown(header, rows))
