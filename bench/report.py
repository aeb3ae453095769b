#!/usr/bin/env python3
"""Turns efgcvt_bench's JSON into a table of ratios (Markdown) and a chart (SVG).

    report.py [--short-pass] [--baseline FILE] [--instructions FILE] BENCH.json OUTPUT-DIR
    report.py --make-baseline BENCH.json BASELINE.json [SOURCE]

The baseline (bench/baseline.json unless --baseline names another) holds efgcvt's and
to_chars's times from an earlier run, compared as their ratio, which a machine's pace on
the day does not move; cases that it lacks are not compared. The instructions file is
bench/instructions.sh's output; without one the report has no instructions line.
--make-baseline writes a baseline from a benchmark run's JSON, SOURCE saying where it came from."""
import json
import platform
import statistics
import sys
from pathlib import Path

PEERS = ("snprintf", "to_chars")


IMPLEMENTATIONS = ("efgcvt", "engine") + PEERS + ("anchor",)

# The share by which one time may exceed another before a target that compares them
# counts it as slower: run-to-run noise on a shared machine.
NOISE = 0.10


def medians(report):
    """{(function, ndigit, set, implementation): median ns per conversion}.

    Each benchmark is one case, timing its implementations side by side; their
    nanoseconds per conversion are counters named after them."""
    runs = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        case = tuple(b.get("run_name", b["name"]).split("/"))
        for implementation in IMPLEMENTATIONS + ("digits",):
            if implementation in b:
                runs.setdefault(case + (implementation,), []).append(b[implementation])
    return {key: statistics.median(times) for key, times in runs.items()}


FUNCTIONS = ("ecvt", "fcvt", "gcvt")
SETS = ("bits", "log300", "uniform", "whole", "prices", "log15", "near1")


def cases(times):
    """The (function, ndigit, set) cases, in a fixed order whatever order they ran in."""
    found = {key[:3] for key in times if key[0] in FUNCTIONS}
    return sorted(found, key=lambda c: (FUNCTIONS.index(c[0]), int(c[1]), SETS.index(c[2])))


def name(case):
    return "/".join(case)


def load_baseline(path):
    """The baseline's description and {case name: efgcvt ns}, or None when there is none."""
    if path is None or not path.exists():
        return None
    return json.loads(path.read_text())


def baseline_label(baseline):
    return f"{baseline.get('machine', '?')}, {baseline.get('compiler', '?')}, {baseline.get('date', '?')[:10]}"


def load_instructions(path):
    """bench/instructions.sh's output: its comment lines and [(case, instructions per call)]."""
    if path is None or not path.exists():
        return None
    notes, counts = [], []
    for line in path.read_text().splitlines():
        if line.startswith("#"):
            notes.append(line.lstrip("# ").strip())
        elif line.strip():
            words = line.split()
            counts.append((words[0], float(words[1])))
    return notes, counts


def table(times, context, baseline, instructions):
    out = ["# Benchmarks", ""]
    out.append(f"Measured on {context.get('cpu', '?')} with {context.get('num_cpus', '?')} CPUs at "
               f"{context.get('mhz_per_cpu', '?')} MHz, built by {context.get('compiler', '?')} "
               f"({context.get('build_type', '?')}), {context.get('date', '?')[:10]}. "
               "Median nanoseconds per conversion over seeded inputs; a ratio is this library's "
               "time divided by the peer's, so below 1 is faster.")
    if baseline:
        out[-1] += (f" The baseline is this library's time in an earlier run ({baseline_label(baseline)}), "
                    "on the same inputs.")
    reruns = context.get("slow_phase_reruns")
    if reruns:
        still = reruns["still_slow"]
        named = ", ".join(f"`{c}`" for c in still[:12]) + (f" and {len(still) - 12} more" if len(still) > 12 else "")
        out[-1] += (f" {len(reruns['run_again'])} cases ran through a slow phase of the host (their anchor over "
                    f"{reruns['slow']:.2f} times the quickest of their input set's) and were run again, in up to "
                    f"{reruns['rounds']} rounds, each keeping the run with the quickest anchor; "
                    + (f"{len(still)} still ran slow: {named}." if still else "none still ran slow."))
    header = "| case | longest result | efgcvt ns | snprintf ns | ÷ snprintf | to_chars ns | ÷ to_chars |"
    rule = "|---|---:|---:|---:|---:|---:|---:|"
    if baseline:
        header += " baseline ns | ÷ baseline |"
        rule += "---:|---:|"
    out += ["", header, rule]
    for case in cases(times):
        mine = times[case + ("efgcvt",)]
        digits = times.get(case + ("digits",))
        row = [f"`{name(case)}`", f"{digits:.0f}" if digits else "", f"{mine:.0f}"]
        for peer in PEERS:
            theirs = times.get(case + (peer,))
            row += [f"{theirs:.0f}", f"{mine / theirs:.2f}"] if theirs else ["", ""]
        if baseline:
            before = baseline["efgcvt_ns"].get(name(case))
            row += [f"{before:.0f}", f"{mine / before:.2f}"] if before else ["", ""]
        out.append("| " + " | ".join(row) + " |")
    fronts = [times[c + ("efgcvt",)] / times[c + ("engine",)] for c in cases(times) if c + ("engine",) in times]
    if fronts:
        out += ["", f"The fronts against a direct call of the digit routine: median ratio {statistics.median(fronts):.3f} "
                f"(from {min(fronts):.2f} to {max(fronts):.2f} over {len(fronts)} cases)."]
    if instructions and instructions[1]:
        notes, counts = instructions
        about = f" ({'; '.join(notes)})" if notes else ""
        out += ["", "Instructions per call, counted by callgrind as the difference between runs of N and 2N "
                f"conversions over N, so that start-up cancels{about}: "
                + ", ".join(f"`{case}` {count:.0f}" for case, count in counts) + "."]
    lengths = length_table(times)
    if lengths:
        out += ["", "## Cost against length", "", "![ns per call against length](benchmarks-length.svg)"] + lengths
    out += ["", "Targets:"] + [f"- {line}" for line in targets(times, baseline) + length_targets(times)]
    return "\n".join(out) + "\n"


# The cost-against-length series: (function, set, what the x axis counts).
LENGTH_SERIES = (("ecvt", "bits", "digits"), ("fcvt", "near1", "places"), ("fcvt", "bits", "places"))
LENGTH_PEERS = ("efgcvt", "to_chars", "snprintf")


def length_series(times):
    """{(function, set): [(ndigit, {implementation: ns})]} from the length/... cases."""
    series = {}
    for key, ns in times.items():
        if key[0] != "length" or len(key) != 5:
            continue
        _, function, ndigit, set_name, implementation = key
        series.setdefault((function, set_name), {}).setdefault(int(ndigit), {})[implementation] = ns
    return {k: sorted(v.items()) for k, v in series.items()}


def length_table(times):
    out = []
    series = length_series(times)
    for function, set_name, axis in LENGTH_SERIES:
        points = series.get((function, set_name))
        if not points:
            continue
        out += ["", f"`{function}` on `{set_name}`, against {axis} (ns per call; the fronts' buffer cuts "
                "results past 322 digits, the peers give them whole):", "",
                f"| {axis} | efgcvt ns | to_chars ns | ÷ to_chars | snprintf ns | ÷ snprintf |",
                "|---:|---:|---:|---:|---:|---:|"]
        for n, t in points:
            out.append(f"| {n} | {t['efgcvt']:.0f} | {t['to_chars']:.0f} | {t['efgcvt'] / t['to_chars']:.2f} | "
                       f"{t['snprintf']:.0f} | {t['efgcvt'] / t['snprintf']:.2f} |")
    return out


def length_targets(times):
    lines = []
    series = length_series(times)
    ecvt = dict(series.get(("ecvt", "bits"), []))
    fcvt = {s: dict(series.get(("fcvt", s), [])) for s in ("near1", "bits")}
    if not ecvt:
        return lines
    ratio = lambda t: t["efgcvt"] / t["to_chars"]
    # fcvt near 1: a result has places + 1 digits, or places for values below 1.
    middle = {f"ecvt/{n}": ratio(t) for n, t in ecvt.items() if 19 <= n <= 40}
    middle.update({f"fcvt/{n}/near1": ratio(t) for n, t in fcvt["near1"].items() if 18 <= n <= 39})
    if middle:
        worst = max(middle, key=middle.get)
        lines.append(f"ecvt at 19 to 40 digits on bits and fcvt near 1 with results of 18 to 40 digits, time ÷ "
                     f"to_chars's: at most 0.40: worst {middle[worst]:.2f} (`{worst}`) {verdict(middle[worst] <= 0.40)}")
    long = {f"ecvt/{n}": ratio(t) for n, t in ecvt.items() if n >= 41}
    for s, points in fcvt.items():
        long.update({f"fcvt/{n}/{s}": ratio(t) for n, t in points.items() if n >= 40 or s == "bits"})
    if long:
        worst = max(long, key=long.get)
        lines.append(f"ecvt at 41 to 322 digits and fcvt up to 1100 places, time ÷ to_chars's: at most 0.60: worst "
                     f"{long[worst]:.2f} (`{worst}`) {verdict(long[worst] <= 0.60)}")
    # The step from each length n to n + 1 where both are timed (the cases pair the lengths where
    # a path or a writer changes): between lengths farther apart a rise is growth, not a step.
    steps = {}
    for label, points in [("ecvt", ecvt)] + [(f"fcvt {s}", p) for s, p in fcvt.items()]:
        for n in sorted(points):
            if n + 1 in points:
                steps[f"{label} {n} to {n + 1}"] = pace(points[n + 1]) / pace(points[n])
    if steps:
        worst = max(steps, key=steps.get)
        lines.append(f"no step between consecutive lengths n and n + 1 above 1.3x (each time over the anchor's "
                     f"beside it; {len(steps)} pairs), {NOISE:.0%} for noise: worst "
                     f"{steps[worst]:.2f}x ({worst}) {verdict(steps[worst] <= 1.3 * (1 + NOISE))}")
    return lines


def length_chart(times):
    """ns per call against length, one panel per series, on a logarithmic time axis."""
    import math
    series = length_series(times)
    panels = [(f, s, a) for f, s, a in LENGTH_SERIES if (f, s) in series]
    if not panels:
        return None
    width, height, left, gap = 330, 240, 50, 30
    colours = {"efgcvt": "#1f5fa8", "to_chars": "#d9822b", "snprintf": "#888888"}
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{len(panels) * (left + width + gap) + 20}" '
           f'height="{height + 90}" font-family="sans-serif" font-size="11">',
           '<rect width="100%" height="100%" fill="white"/>']
    low, high = 5, 20000
    y_of = lambda ns: 40 + height - (math.log10(max(ns, low)) - math.log10(low)) / (math.log10(high) - math.log10(low)) * height
    for p, (function, set_name, axis) in enumerate(panels):
        points = series[(function, set_name)]
        x0 = 20 + p * (left + width + gap) + left
        top = max(n for n, _ in points)
        x_of = lambda n: x0 + n / top * width
        svg.append(f'<text x="{x0}" y="22" font-weight="bold">{function} on {set_name}: ns per call against {axis}</text>')
        for ns in (10, 30, 100, 300, 1000, 3000, 10000):
            y = y_of(ns)
            svg.append(f'<line x1="{x0}" y1="{y:.1f}" x2="{x0 + width}" y2="{y:.1f}" stroke="#ddd"/>')
            svg.append(f'<text x="{x0 - 4}" y="{y + 4:.1f}" text-anchor="end">{ns}</text>')
        for n in range(0, top + 1, 100 if top < 500 else 200):
            x = x_of(n)
            svg.append(f'<text x="{x:.1f}" y="{40 + height + 14}" text-anchor="middle">{n}</text>')
        svg.append(f'<rect x="{x0}" y="40" width="{width}" height="{height}" fill="none" stroke="#999"/>')
        for implementation, colour in colours.items():
            line = " ".join(f"{x_of(n):.1f},{y_of(t[implementation]):.1f}" for n, t in points if implementation in t)
            svg.append(f'<polyline points="{line}" fill="none" stroke="{colour}" stroke-width="1.6"/>')
    for i, (implementation, colour) in enumerate(colours.items()):
        x = 20 + left + i * 110
        svg.append(f'<line x1="{x}" y1="{height + 75}" x2="{x + 20}" y2="{height + 75}" stroke="{colour}" stroke-width="2"/>')
        svg.append(f'<text x="{x + 26}" y="{height + 79}">{implementation}</text>')
    svg.append("</svg>")
    return "\n".join(svg) + "\n"


def short(times, case):
    """A case whose every result has at most 17 digits: the scaled path's ground."""
    digits = times.get(case + ("digits",))
    return digits is not None and digits <= 17


# A short pass (CI's) shows only that the benchmarks build and run: its times judge nothing.
JUDGE = True


def verdict(met):
    if not JUDGE:
        return "(not judged: short pass)"
    return "met" if met else "MISSED"


def worst_of(ratios):
    """The case with the largest ratio, and that ratio."""
    worst = max(ratios, key=ratios.get)
    return worst, ratios[worst]


def pace(point):
    """efgcvt's time in one case ({implementation: ns}) over the anchor's beside it, the same
    work in every case of an input set: two cases timed minutes apart compare so with the
    machine's pace taken out. The time itself where the run has no anchor."""
    return point["efgcvt"] / point["anchor"] if point.get("anchor") else point["efgcvt"]


def paced(times, case):
    return pace({i: times[case + (i,)] for i in ("efgcvt", "anchor") if case + (i,) in times})


def monotone_pairs(times):
    """For ecvt and fcvt on each input set, every pair of digit counts n1 < n2 that ran:
    {(shorter case, longer case): time(n1) / time(n2)}, each time paced by its anchor."""
    pairs = {}
    for function in ("ecvt", "fcvt"):
        for input_set in SETS:
            ndigits = sorted(int(c[1]) for c in cases(times) if c[0] == function and c[2] == input_set)
            for i, n1 in enumerate(ndigits):
                for n2 in ndigits[i + 1:]:
                    shorter, longer = (function, str(n1), input_set), (function, str(n2), input_set)
                    pairs[(shorter, longer)] = paced(times, shorter) / paced(times, longer)
    return pairs


def targets(times, baseline=None):
    lines = []
    digit_cases = [c for c in cases(times) if c[0] in ("ecvt", "fcvt")]
    vs_snprintf = {c: times[c + ("efgcvt",)] / times[c + ("snprintf",)] for c in digit_cases}
    vs_to_chars = {c: times[c + ("efgcvt",)] / times[c + ("to_chars",)] for c in digit_cases}
    gcvt = {c: times[c + ("efgcvt",)] / times[c + ("snprintf",)] for c in cases(times) if c[0] == "gcvt"}
    short_cases = {c: r for c, r in vs_to_chars.items() if short(times, c)}
    if short_cases:
        # (These hold the cases that once had to be 2x and 3x faster than to_chars, more strictly.)
        worst, ratio = worst_of(short_cases)
        median = statistics.median(short_cases.values())
        sets = ", ".join(s for s in SETS if any(c[2] == s for c in short_cases))
        lines.append(f"the short band (ecvt and fcvt cases whose longest result has at most 17 digits, "
                     f"{len(short_cases)} cases on {sets}), time ÷ to_chars's measured side by side: "
                     f"median at most 0.18: {median:.2f} {verdict(median <= 0.18)}")
        lines.append(f"the short band, every case at most 0.25: worst {ratio:.2f} (`{name(worst)}`) "
                     f"{verdict(ratio <= 0.25)}")
    middle = {c: r for c, r in vs_to_chars.items() if c[0] == "ecvt" and c[1] in ("25", "40") and c[2] in ("bits", "log300")}
    if middle:
        worst, ratio = worst_of(middle)
        lines.append(f"ecvt at 25 and 40 digits on bits and log300 at least 1.5x faster than to_chars: slowest "
                     f"{1 / ratio:.1f}x (`{name(worst)}`) {verdict(ratio <= 1 / 1.5)}")
    if vs_snprintf:
        worst, ratio = worst_of(vs_snprintf)
        lines.append(f"every ecvt/fcvt case at least 2x faster than snprintf: slowest {1 / ratio:.1f}x "
                     f"(`{name(worst)}`) {verdict(ratio <= 0.5)}")
        median = statistics.median(vs_snprintf.values())
        lines.append(f"median over the {len(vs_snprintf)} ecvt/fcvt cases at least 3x faster than snprintf: "
                     f"{1 / median:.1f}x {verdict(median <= 1 / 3)}")
    if vs_to_chars:
        worst, ratio = worst_of(vs_to_chars)
        lines.append(f"every ecvt/fcvt case within 1.25x of to_chars: worst {ratio:.2f}x "
                     f"(`{name(worst)}`) {verdict(ratio <= 1.25)}")
    if gcvt:
        worst, ratio = worst_of(gcvt)
        lines.append(f"gcvt within 1.05x of snprintf: worst {ratio:.2f}x (`{name(worst)}`) "
                     f"{verdict(ratio <= 1.05)}")
    pairs = monotone_pairs(times)
    if pairs:
        (shorter, longer), ratio = worst_of(pairs)
        over = sum(r > 1 + NOISE for r in pairs.values())
        lines.append(f"no shorter result slower than a longer one on the same inputs (ecvt and fcvt, each input set, "
                     f"n1 < n2: time(n1) at most {1 + NOISE:.2f}x time(n2), each over the anchor's beside it, "
                     f"{NOISE:.0%} for noise): worst "
                     f"{ratio:.2f}x (`{name(shorter)}` against `{name(longer)}`), {over} of {len(pairs)} pairs over "
                     f"{verdict(ratio <= 1 + NOISE)}")
    if baseline:
        # Against to_chars measured beside it in each run, so that a machine that runs faster or
        # slower from one run to the next does not move the verdict.
        before = baseline["efgcvt_ns"]
        peer = baseline.get("to_chars_ns", {})
        compared = {c: (times[c + ("efgcvt",)] / times[c + ("to_chars",)]) / (before[name(c)] / peer[name(c)])
                    for c in cases(times) if name(c) in before and name(c) in peer}
        skipped = len(cases(times)) - len(compared)
        if compared:
            worst, ratio = worst_of(compared)
            over = sum(r > 1 + NOISE for r in compared.values())
            lines.append(f"nothing slower than the baseline ({baseline_label(baseline)}) at any length, each time "
                         f"taken over to_chars's beside it, {NOISE:.0%} for noise: worst {ratio:.2f}x "
                         f"(`{name(worst)}`), {over} of {len(compared)} cases over, {skipped} not in the baseline "
                         f"{verdict(ratio <= 1 + NOISE)}")
    return lines


def chart(times):
    """Two panels: times faster than snprintf, and time over to_chars's."""
    digit_cases = [c for c in cases(times) if c[0] in ("ecvt", "fcvt")]
    row, left, width = 16, 150, 300
    height = 60 + row * len(digit_cases)
    panels = [("times faster than snprintf", lambda c: times[c + ("snprintf",)] / times[c + ("efgcvt",)], [2, 3]),
              ("time ÷ std::to_chars's", lambda c: times[c + ("efgcvt",)] / times[c + ("to_chars",)], [0.25, 1, 1.25])]
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{2 * (left + width) + 40}" height="{height}" '
           'font-family="sans-serif" font-size="11">', '<rect width="100%" height="100%" fill="white"/>']
    for p, (title, value, marks) in enumerate(panels):
        x0 = p * (left + width + 20) + left
        top = max([value(c) for c in digit_cases] + marks) * 1.1
        svg.append(f'<text x="{x0}" y="20" font-weight="bold">{title}</text>')
        for i, c in enumerate(digit_cases):
            y = 36 + i * row
            v = value(c)
            svg.append(f'<text x="{x0 - 6}" y="{y + 11}" text-anchor="end">{name(c)}</text>')
            svg.append(f'<rect x="{x0}" y="{y}" width="{v / top * width:.1f}" height="{row - 4}" fill="#4a7ab5"/>')
            svg.append(f'<text x="{x0 + v / top * width + 3:.1f}" y="{y + 11}">{v:.2f}</text>')
        for m in marks:
            x = x0 + m / top * width
            svg.append(f'<line x1="{x:.1f}" y1="28" x2="{x:.1f}" y2="{height - 10}" stroke="#c33" stroke-dasharray="3,3"/>')
            svg.append(f'<text x="{x:.1f}" y="{height - 1}" text-anchor="middle" fill="#c33">{m}</text>')
    svg.append("</svg>")
    return "\n".join(svg) + "\n"


def make_baseline(args):
    """Writes efgcvt's median ns per case of a benchmark run, with the run's machine and date."""
    if len(args) not in (2, 3):
        sys.exit("usage: report.py --make-baseline BENCH.json BASELINE.json [SOURCE]")
    report = json.loads(Path(args[0]).read_text())
    context = report.get("context", {})
    times = medians(report)
    baseline = {
        "about": "efgcvt's and std::to_chars's median nanoseconds per conversion in an earlier run of "
                 "bench/efgcvt_bench, for bench/report.py's target that no case is slower than it, relative "
                 "to to_chars; data from that run, not rerun",
        "source": args[2] if len(args) == 3 else args[0],
        "machine": f"host {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
                   f"{context.get('mhz_per_cpu', '?')} MHz",
        "compiler": f"{context.get('compiler', '?')} ({context.get('build_type', '?')})",
        "date": context.get("date", "?"),
        "efgcvt_ns": {name(c): round(times[c + ("efgcvt",)], 2) for c in cases(times)},
        "to_chars_ns": {name(c): round(times[c + ("to_chars",)], 2) for c in cases(times)},
    }
    Path(args[1]).write_text(json.dumps(baseline, indent=1) + "\n")


def main():
    global JUDGE
    args = sys.argv[1:]
    if args[:1] == ["--make-baseline"]:
        make_baseline(args[1:])
        return
    baseline_path = Path(__file__).resolve().parent / "baseline.json"
    instructions_path = None
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--short-pass":
            JUDGE = False
        elif option == "--baseline" and args:
            baseline_path = Path(args.pop(0))
        elif option == "--instructions" and args:
            instructions_path = Path(args.pop(0))
        else:
            sys.exit(f"report.py: unknown option {option}")
    if len(args) != 2:
        sys.exit("usage: report.py [--short-pass] [--baseline FILE] [--instructions FILE] BENCH.json OUTPUT-DIR")
    report = json.loads(Path(args[0]).read_text())
    context = dict(report.get("context", {}))
    context.setdefault("cpu", f"{platform.system()} {platform.machine()}")
    times = medians(report)
    baseline = load_baseline(baseline_path)
    instructions = load_instructions(instructions_path)
    out = Path(args[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "benchmarks.md").write_text(table(times, context, baseline, instructions))
    (out / "benchmarks.svg").write_text(chart(times))
    picture = length_chart(times)
    if picture:
        (out / "benchmarks-length.svg").write_text(picture)
    print("\n".join(targets(times, baseline) + length_targets(times)))


if __name__ == "__main__":
    main()
