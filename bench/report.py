#!/usr/bin/env python3
"""Turns efgcvt_bench's runs under several builds into tables of ratios, targets and charts.

    report.py [--short-pass] [--instructions FILE] [--processor TEXT] [--note TEXT] --out DIR NAME=RUNS...

Each NAME=RUNS is one build: RUNS a benchmark JSON, or a directory of them (round*.json, one per
round of bench/run.sh). A case's ratio is this library's time over std::to_chars's giving the same
digits, both timed side by side in the same run, and then the median of the rounds. Prints the
table and the targets, and writes DIR/benchmarks.{json,md,svg} and DIR/benchmarks-length.svg.
The instructions file is bench/instructions.sh's output. --short-pass (CI's) judges nothing."""
import json
import math
import statistics
import sys
from pathlib import Path

FUNCTIONS = ("ecvt", "fcvt", "gcvt")
SETS = ("bits", "log300", "uniform", "whole", "prices", "log15", "near1")
KINDS = ("", "length", "single", "warm")

# How much one case's time over its anchor may exceed a longer case's before the shorter one
# counts as slower: run-to-run noise on a shared machine.
NOISE = 0.05
STEP = 1.3

# A short pass (CI's) shows only that the benchmarks build and run: its times judge nothing.
JUDGE = True


def verdict(met):
    if not JUDGE:
        return "not judged"
    return "met" if met else "MISSED"


def parse_case(case):
    """(kind, function, ndigit, set) from a benchmark's name: kind is "" for the plain cases."""
    parts = case.split("/")
    if len(parts) == 3:
        parts = [""] + parts
    kind, function, ndigit, set_name = parts
    return kind, function, int(ndigit), set_name


def case_order(case):
    kind, function, ndigit, set_name = parse_case(case)
    set_rank = SETS.index(set_name) if set_name in SETS else len(SETS)
    return KINDS.index(kind), FUNCTIONS.index(function), set_rank if kind else 0, ndigit, set_rank, set_name


def load_runs(path):
    """[(context, {case: {counter: value}})], one per benchmark JSON of a build."""
    files = sorted(path.glob("round*.json")) if path.is_dir() else [path]
    runs = []
    for f in files:
        report = json.loads(f.read_text())
        found = {}
        for b in report["benchmarks"]:
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            counters = {k: v for k, v in b.items() if k in ("efgcvt", "to_chars", "snprintf", "anchor", "digits")}
            if "efgcvt" in counters:
                found[b.get("run_name", b["name"])] = counters
        runs.append((report.get("context", {}), found))
    return runs


def summarise(runs):
    """{case: {"ns": {implementation: median ns}, "ratio": median of efgcvt/to_chars, "paced": median
    of efgcvt/anchor, "rounds": n}} over a build's runs."""
    cases = {}
    for _, found in runs:
        for case, counters in found.items():
            cases.setdefault(case, []).append(counters)
    out = {}
    for case, rounds in cases.items():
        ns = {}
        for implementation in ("efgcvt", "to_chars", "snprintf", "anchor"):
            values = [r[implementation] for r in rounds if implementation in r]
            if values:
                ns[implementation] = statistics.median(values)
        entry = {"ns": ns, "rounds": len(rounds)}
        if "to_chars" in ns:
            entry["ratio"] = statistics.median(r["efgcvt"] / r["to_chars"] for r in rounds)
        if "snprintf" in ns:
            entry["vs_snprintf"] = statistics.median(r["efgcvt"] / r["snprintf"] for r in rounds)
        if "anchor" in ns:
            entry["paced"] = statistics.median(r["efgcvt"] / r["anchor"] for r in rounds)
        out[case] = entry
    return out


def digits_of(builds_runs):
    """{case: longest result}: a property of the case and its values, from whichever run has it."""
    digits = {}
    for runs in builds_runs.values():
        for _, found in runs:
            for case, counters in found.items():
                if "digits" in counters:
                    digits[case] = counters["digits"]
    return digits


def band(case, digits):
    """The band that the targets judge a case in, by its longest result, or None."""
    kind, function, ndigit, _ = parse_case(case)
    if function == "gcvt" or kind == "warm":
        return None
    if kind == "single":
        return "single"
    longest = digits.get(case, ndigit if function == "ecvt" else None)
    if longest is None:
        return None
    return "short" if longest <= 17 else "middle" if longest <= 40 else "long"


BANDS = {
    "short": "ecvt of 1 to 17 digits and fcvt whose results have up to 17",
    "middle": "ecvt of 18 to 40 digits and fcvt whose results have 18 to 40",
    "long": "ecvt of 41 to 322 digits and fcvt to up to 1100 places, past 40 digits",
    "single": "single values at the longest results (subnormals, DBL_MIN, DBL_MAX, powers of two and ten)",
}


def series_of(cases, kind):
    """{(function, set): {ndigit: case}} for the cases of one kind that run at several lengths."""
    series = {}
    for case in cases:
        k, function, ndigit, set_name = parse_case(case)
        if k == kind and function in ("ecvt", "fcvt"):
            series.setdefault((function, set_name), {})[ndigit] = case
    return series


def steps(summary):
    """{"fcvt near1 17 to 18": paced(n + 1) / paced(n)} for the length series' pairs n, n + 1."""
    out = {}
    for (function, set_name), points in series_of(summary, "length").items():
        for n, case in points.items():
            longer = points.get(n + 1)
            if longer and "paced" in summary[case] and "paced" in summary[longer]:
                out[f"{function} {set_name} {n} to {n + 1}"] = summary[longer]["paced"] / summary[case]["paced"]
    return out


def inversions(summary):
    """{"case against longer case": paced(shorter) / paced(longer)}, for every pair of lengths of a
    series of the same function on the same values: a shorter result should not be slower."""
    out = {}
    for kind in ("", "length"):
        for points in series_of(summary, kind).values():
            ordered = sorted(points)
            for i, n1 in enumerate(ordered):
                for n2 in ordered[i + 1:]:
                    a, b = summary[points[n1]], summary[points[n2]]
                    if "paced" in a and "paced" in b:
                        out[f"{points[n1]} against {points[n2]}"] = a["paced"] / b["paced"]
    return out


def worst(ratios):
    key = max(ratios, key=ratios.get)
    return key, ratios[key]


def judge(ratios, step_values, inversion_values, digits):
    """[(target, value text, met)] for one build, or for the worst of the builds per case."""
    by_band = {}
    for case, ratio in ratios.items():
        b = band(case, digits)
        if b:
            by_band.setdefault(b, {})[case] = ratio
    rows = []
    short = by_band.get("short")
    if short:
        median = statistics.median(short.values())
        rows.append((f"short band median ≤ 0.16 ({len(short)} cases)", f"{median:.3f}", median <= 0.16))
        case, ratio = worst(short)
        rows.append(("short band every case ≤ 0.24", f"{ratio:.3f} {case}", ratio <= 0.24))
    for name, limit in (("middle", 0.33), ("long", 0.58), ("single", 0.65)):
        cases = by_band.get(name)
        if cases:
            case, ratio = worst(cases)
            rows.append((f"{name} band every case ≤ {limit} ({len(cases)} cases)", f"{ratio:.3f} {case}",
                         ratio <= limit))
    if step_values:
        pair, step = worst(step_values)
        rows.append((f"no step n to n + 1 above {STEP}x ({len(step_values)} pairs)", f"{step:.2f}x {pair}",
                     step <= STEP))
    if inversion_values:
        pair, ratio = worst(inversion_values)
        over = sum(r > 1 + NOISE for r in inversion_values.values())
        rows.append((f"no shorter result slower than a longer by over {NOISE:.0%} ({len(inversion_values)} pairs)",
                     f"{ratio:.2f}x, {over} over: {pair}", ratio <= 1 + NOISE))
    return rows


def markdown_table(header, rows, right_from=1):
    out = ["| " + " | ".join(header) + " |",
           "|" + "|".join("---" if i < right_from else "---:" for i in range(len(header))) + "|"]
    out += ["| " + " | ".join(row) + " |" for row in rows]
    return out


def text_table(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    line = lambda r: "  ".join(str(c).ljust(w) if i == 0 else str(c).rjust(w) for i, (c, w) in enumerate(zip(r, widths)))
    return [line(header), line(["-" * w for w in widths])] + [line(r) for r in rows]


def ratio_chart(summaries, digits):
    """The worst of the builds' ratio per judged case, as bars, with each band's limit."""
    cases = sorted((c for c in next(iter(summaries.values())) if band(c, digits) and parse_case(c)[0] in ("", "single")),
                   key=case_order)
    limits = {"short": 0.24, "middle": 0.33, "long": 0.58, "single": 0.65}
    row, left, width = 16, 210, 420
    height = 60 + row * len(cases)
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + 80}" height="{height}" '
           'font-family="sans-serif" font-size="11">', '<rect width="100%" height="100%" fill="white"/>',
           f'<text x="{left}" y="20" font-weight="bold">time ÷ std::to_chars\'s, the worst of '
           f'{len(summaries)} builds (red: the case\'s limit)</text>']
    top = 1.0
    for i, c in enumerate(cases):
        values = [s[c]["ratio"] for s in summaries.values() if c in s and "ratio" in s[c]]
        if not values:
            continue
        v, y, limit = max(values), 36 + i * row, limits[band(c, digits)]
        colour = "#4a7ab5" if v <= limit else "#c0392b"
        svg.append(f'<text x="{left - 6}" y="{y + 11}" text-anchor="end">{c}</text>')
        svg.append(f'<rect x="{left}" y="{y}" width="{v / top * width:.1f}" height="{row - 4}" fill="{colour}"/>')
        svg.append(f'<text x="{left + v / top * width + 3:.1f}" y="{y + 11}">{v:.2f}</text>')
        x = left + limit / top * width
        svg.append(f'<line x1="{x:.1f}" y1="{y - 1}" x2="{x:.1f}" y2="{y + row - 3}" stroke="#c33" stroke-width="2"/>')
    svg.append("</svg>")
    return "\n".join(svg) + "\n"


def length_chart(summaries):
    """Each build's ratio against length, one panel per length series."""
    panels = [("ecvt", "bits", "digits"), ("fcvt", "near1", "places"), ("fcvt", "bits", "places")]
    first = next(iter(summaries.values()))
    panels = [p for p in panels if (p[0], p[1]) in series_of(first, "length")]
    if not panels:
        return None
    width, height, left, gap, high = 330, 240, 40, 30, 1.0
    colours = ["#1f5fa8", "#6fa8dc", "#d9822b", "#f6b26b", "#38761d", "#93c47d"]
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{len(panels) * (left + width + gap) + 20}" '
           f'height="{height + 100}" font-family="sans-serif" font-size="11">',
           '<rect width="100%" height="100%" fill="white"/>']
    y_of = lambda r: 40 + height - min(r, high) / high * height
    for p, (function, set_name, axis) in enumerate(panels):
        x0 = 20 + p * (left + width + gap) + left
        points = series_of(first, "length")[(function, set_name)]
        top = max(points)
        x_of = lambda n: x0 + n / top * width
        svg.append(f'<text x="{x0}" y="22" font-weight="bold">{function} on {set_name}: ÷ to_chars against {axis}</text>')
        for r in (0.2, 0.4, 0.6, 0.8, 1.0):
            svg.append(f'<line x1="{x0}" y1="{y_of(r):.1f}" x2="{x0 + width}" y2="{y_of(r):.1f}" stroke="#ddd"/>')
            svg.append(f'<text x="{x0 - 4}" y="{y_of(r) + 4:.1f}" text-anchor="end">{r:.1f}</text>')
        for n in range(0, top + 1, 100 if top < 500 else 200):
            svg.append(f'<text x="{x_of(n):.1f}" y="{40 + height + 14}" text-anchor="middle">{n}</text>')
        svg.append(f'<rect x="{x0}" y="40" width="{width}" height="{height}" fill="none" stroke="#999"/>')
        for b, summary in enumerate(summaries.values()):
            line = " ".join(f"{x_of(n):.1f},{y_of(summary[c]['ratio']):.1f}"
                            for n, c in sorted(series_of(summary, "length").get((function, set_name), {}).items())
                            if "ratio" in summary[c])
            svg.append(f'<polyline points="{line}" fill="none" stroke="{colours[b % len(colours)]}" stroke-width="1.4"/>')
    for b, name in enumerate(summaries):
        x = 20 + left + b * 120
        svg.append(f'<line x1="{x}" y1="{height + 75}" x2="{x + 20}" y2="{height + 75}" '
                   f'stroke="{colours[b % len(colours)]}" stroke-width="2"/>')
        svg.append(f'<text x="{x + 26}" y="{height + 79}">{name}</text>')
    svg.append("</svg>")
    return "\n".join(svg) + "\n"


def load_instructions(path):
    if path is None or not path.exists():
        return None
    notes = [l.lstrip("# ").strip() for l in path.read_text().splitlines() if l.startswith("#")]
    counts = [l.split()[:2] for l in path.read_text().splitlines() if l.strip() and not l.startswith("#")]
    return notes, counts


def main():
    global JUDGE
    args = sys.argv[1:]
    out_dir, instructions_path, processor, notes = None, None, None, []
    builds = {}
    while args:
        option = args.pop(0)
        if option == "--short-pass":
            JUDGE = False
        elif option == "--out" and args:
            out_dir = Path(args.pop(0))
        elif option == "--instructions" and args:
            instructions_path = Path(args.pop(0))
        elif option == "--processor" and args:
            processor = args.pop(0)
        elif option == "--note" and args:
            notes.append(args.pop(0))
        elif "=" in option and not option.startswith("--"):
            name, path = option.split("=", 1)
            builds[name] = Path(path)
        else:
            sys.exit(f"report.py: unknown argument {option}\n{__doc__}")
    if out_dir is None or not builds:
        sys.exit(__doc__)
    builds_runs = {name: load_runs(path) for name, path in builds.items()}
    summaries = {name: summarise(runs) for name, runs in builds_runs.items()}
    digits = digits_of(builds_runs)
    contexts = {name: runs[0][0] for name, runs in builds_runs.items() if runs}
    any_context = next(iter(contexts.values()), {})
    names = list(summaries)
    all_cases = sorted(set().union(*summaries.values()), key=case_order)

    # Per case, each build's ratio and the worst of them.
    ratios = {name: {c: s[c]["ratio"] for c in s if "ratio" in s[c]} for name, s in summaries.items()}
    worst_ratio, worst_build = {}, {}
    for c in all_cases:
        found = {name: ratios[name][c] for name in names if c in ratios[name]}
        if found:
            worst_build[c], worst_ratio[c] = worst(found)

    judged = {name: judge(ratios[name], steps(summaries[name]), inversions(summaries[name]), digits) for name in names}
    worst_steps = {}
    worst_inversions = {}
    for name in names:
        for k, v in steps(summaries[name]).items():
            worst_steps[k] = max(v, worst_steps.get(k, 0))
        for k, v in inversions(summaries[name]).items():
            worst_inversions[k] = max(v, worst_inversions.get(k, 0))
    judged["worst of builds"] = judge(worst_ratio, worst_steps, worst_inversions, digits)

    builds_line = "; ".join(f"{name}: {contexts.get(name, {}).get('compiler', '?').strip()} "
                            f"{contexts.get(name, {}).get('cxx_flags', '')}".rstrip() for name in names)
    rounds = max((e["rounds"] for s in summaries.values() for e in s.values()), default=0)
    header = (f"On {processor or any_context.get('host_name', '?')}, {any_context.get('num_cpus', '?')} CPUs, "
              f"{any_context.get('date', '?')[:10]}. Builds: {builds_line}; each against the std::to_chars of the "
              f"same C++ runtime. {any_context.get('values_per_set', '?')} values per input set, walked in order; "
              f"each build's run of every case repeated in {rounds} rounds, the builds taking turns, and a case's "
              "ratio (this library's time ÷ to_chars's giving the same digits, measured side by side) the median "
              "of its rounds." + "".join(" " + n for n in notes))

    ratio_header = ["case", "longest", "band"] + names + ["worst (build)"]
    ratio_rows = []
    for c in all_cases:
        if c not in worst_ratio or parse_case(c)[1] == "gcvt":
            continue
        longest = digits.get(c)
        ratio_rows.append([c, f"{longest:.0f}" if longest else "", band(c, digits) or "not judged"]
                          + [f"{ratios[n][c]:.3f}" if c in ratios[n] else "" for n in names]
                          + [f"{worst_ratio[c]:.3f} ({worst_build[c]})"])
    target_names = [t for t, _, _ in judged["worst of builds"]]
    target_rows = []
    for i, target in enumerate(target_names):
        row = [target]
        for name in names + ["worst of builds"]:
            entries = {t: (v, m) for t, v, m in judged[name]}
            key = next((t for t in entries if t.split(" (")[0] == target.split(" (")[0]), None)
            if key is None:
                row.append("")
            else:
                value, met = entries[key]
                row.append(f"{value.split()[0].rstrip(',')} {verdict(met)}")
        target_rows.append(row)
    worst_rows = [[t, v, verdict(m)] for t, v, m in judged["worst of builds"]]
    # gcvt formats through snprintf's %g, so its peer is snprintf.
    gcvt_rows = []
    for c in all_cases:
        found = {n: summaries[n][c]["vs_snprintf"] for n in names
                 if parse_case(c)[1] == "gcvt" and "vs_snprintf" in summaries[n].get(c, {})}
        if found:
            gcvt_rows.append([c] + [f"{found[n]:.3f}" if n in found else "" for n in names] + [f"{max(found.values()):.3f}"])
    gcvt_header = ["gcvt ÷ snprintf"] + names + ["worst"]

    # The console: the table, then the targets.
    print(header)
    print()
    print("\n".join(text_table(ratio_header, ratio_rows)))
    if gcvt_rows:
        print()
        print("\n".join(text_table(gcvt_header, gcvt_rows)))
    print()
    print("Targets, per build and for the worst of the builds per case:")
    print("\n".join(text_table(["target"] + names + ["worst of builds"], target_rows)))
    print()
    print("Worst of the builds, where:")
    print("\n".join(text_table(["target", "value, where", ""], worst_rows)))

    out_dir.mkdir(parents=True, exist_ok=True)
    md = ["# Benchmarks", "", header, "", "![the worst of the builds per case](benchmarks.svg)", "",
          "## Targets", "", "Per build, and for the worst of the builds per case (bands: "
          + "; ".join(f"{k}, {v}" for k, v in BANDS.items()) + "). The step and the order of lengths compare each "
          "case's time over its anchor's, ecvt of 17 digits of the same values timed beside it.", ""]
    md += markdown_table(["target"] + names + ["worst of builds"], target_rows)
    md += [""] + markdown_table(["target (worst of builds)", "value, where", ""], worst_rows, right_from=3)
    md += ["", "## Time ÷ std::to_chars's, per build", "",
           "Cases with a kind before the function: `length/…` times ecvt and fcvt at many lengths, `single/…` one "
           "value over and over, `warm/…` a replayed set of 4,096 values whose branches a predictor learns "
           "(shown, not judged).", ""]
    md += markdown_table(ratio_header, [[f"`{r[0]}`"] + r[1:] for r in ratio_rows], right_from=1)
    if gcvt_rows:
        md += ["", "gcvt formats through snprintf's `%g`: its time ÷ snprintf's, per build.", ""]
        md += markdown_table(gcvt_header, [[f"`{r[0]}`"] + r[1:] for r in gcvt_rows])
    first = names[0]
    md += ["", f"## Nanoseconds per conversion, {first}", ""]
    ns_rows = []
    for c in all_cases:
        e = summaries[first].get(c)
        if e:
            ns = e["ns"]
            ns_rows.append([f"`{c}`"] + [f"{ns[i]:.1f}" if i in ns else "" for i in ("efgcvt", "to_chars", "snprintf")]
                           + [f"{e['vs_snprintf']:.3f}" if "vs_snprintf" in e else ""])
    md += markdown_table(["case", "efgcvt", "to_chars", "snprintf", "÷ snprintf"], ns_rows)
    instructions = load_instructions(instructions_path)
    if instructions and instructions[1]:
        about = f" ({'; '.join(instructions[0])})" if instructions[0] else ""
        md += ["", "Instructions per call, counted by callgrind as the difference between runs of N and 2N conversions "
               f"over N{about}: " + ", ".join(f"`{c}` {float(n):.0f}" for c, n in instructions[1]) + "."]
    md += ["", "## Against length", "", "![each build's ratio against length](benchmarks-length.svg)"]
    (out_dir / "benchmarks.md").write_text("\n".join(md) + "\n")
    (out_dir / "benchmarks.svg").write_text(ratio_chart(summaries, digits))
    picture = length_chart(summaries)
    if picture:
        (out_dir / "benchmarks-length.svg").write_text(picture)
    combined = {"about": header, "processor": processor, "digits": digits,
                "builds": {name: {"context": contexts.get(name, {}), "cases": summaries[name]} for name in names},
                "targets": {name: [{"target": t, "value": v, "met": m} for t, v, m in rows]
                            for name, rows in judged.items()}}
    (out_dir / "benchmarks.json").write_text(json.dumps(combined, indent=1) + "\n")
    print(f"\nwrote {out_dir}/benchmarks.json, benchmarks.md, benchmarks.svg and benchmarks-length.svg")


if __name__ == "__main__":
    main()
