#!/usr/bin/env python3
"""Turns efgcvt_bench's JSON into a table of ratios (Markdown) and a chart (SVG)."""
import json
import platform
import statistics
import sys
from pathlib import Path

PEERS = ("platform_r", "snprintf", "to_chars")


IMPLEMENTATIONS = ("efgcvt", "engine") + PEERS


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
SETS = ("bits", "log300", "uniform", "whole", "prices", "log15")


def cases(times):
    """The (function, ndigit, set) cases, in a fixed order whatever order they ran in."""
    found = {key[:3] for key in times}
    return sorted(found, key=lambda c: (FUNCTIONS.index(c[0]), int(c[1]), SETS.index(c[2])))


def table(times, context):
    out = ["# Benchmarks", ""]
    out.append(f"Measured on {context.get('cpu', '?')} with {context.get('num_cpus', '?')} CPUs at "
               f"{context.get('mhz_per_cpu', '?')} MHz, built by {context.get('compiler', '?')} "
               f"({context.get('build_type', '?')}), {context.get('date', '?')[:10]}. "
               "Median nanoseconds per conversion over seeded inputs; a ratio is this library's "
               "time divided by the peer's, so below 1 is faster.")
    out += ["", "| case | longest result | efgcvt ns | platform `_r` ns | ÷ platform | snprintf ns | ÷ snprintf | to_chars ns | ÷ to_chars |",
            "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for case in cases(times):
        mine = times[case + ("efgcvt",)]
        digits = times.get(case + ("digits",))
        row = [f"`{'/'.join(case)}`", f"{digits:.0f}" if digits else "", f"{mine:.0f}"]
        for peer in PEERS:
            theirs = times.get(case + (peer,))
            row += [f"{theirs:.0f}", f"{mine / theirs:.2f}"] if theirs else ["", ""]
        out.append("| " + " | ".join(row) + " |")
    fronts = [times[c + ("efgcvt",)] / times[c + ("engine",)] for c in cases(times) if c + ("engine",) in times]
    if fronts:
        out += ["", f"The fronts against a direct call of the digit routine: median ratio {statistics.median(fronts):.3f} "
                f"(from {min(fronts):.2f} to {max(fronts):.2f} over {len(fronts)} cases)."]
    out += ["", "Targets:"] + [f"- {line}" for line in targets(times)]
    return "\n".join(out) + "\n"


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


def targets(times):
    lines = []
    digit_cases = [c for c in cases(times) if c[0] in ("ecvt", "fcvt")]
    vs_platform = {c: times[c + ("efgcvt",)] / times[c + ("platform_r",)] for c in digit_cases}
    vs_to_chars = {c: times[c + ("efgcvt",)] / times[c + ("to_chars",)] for c in digit_cases}
    gcvt = {c: times[c + ("efgcvt",)] / times[c + ("snprintf",)] for c in cases(times) if c[0] == "gcvt"}
    short_cases = {c: r for c, r in vs_to_chars.items() if short(times, c)}
    if short_cases:
        worst = max(short_cases, key=short_cases.get)
        lines.append(f"every case of at most 17 digits at least 2x faster than to_chars: slowest "
                     f"{1 / short_cases[worst]:.1f}x (`{'/'.join(worst)}`) {verdict(short_cases[worst] <= 0.5)}")
        median = statistics.median(short_cases.values())
        lines.append(f"median over those {len(short_cases)} cases at least 3x faster than to_chars: "
                     f"{1 / median:.1f}x {verdict(median <= 1 / 3)}")
    middle = {c: r for c, r in vs_to_chars.items() if c[0] == "ecvt" and c[1] in ("25", "40") and c[2] in ("bits", "log300")}
    if middle:
        worst = max(middle, key=middle.get)
        lines.append(f"ecvt at 25 and 40 digits on bits and log300 at least 1.5x faster than to_chars: slowest "
                     f"{1 / middle[worst]:.1f}x (`{'/'.join(worst)}`) {verdict(middle[worst] <= 1 / 1.5)}")
    worst = max(vs_platform, key=vs_platform.get)
    lines.append(f"every ecvt/fcvt case at least 2x faster than the platform: slowest {1 / vs_platform[worst]:.1f}x "
                 f"(`{'/'.join(worst)}`) {verdict(vs_platform[worst] <= 0.5)}")
    median = statistics.median(vs_platform.values())
    lines.append(f"median over the cases at least 3x faster than the platform: {1 / median:.1f}x {verdict(median <= 1 / 3)}")
    worst = max(vs_to_chars, key=vs_to_chars.get)
    lines.append(f"every ecvt/fcvt case within 1.25x of to_chars: worst {vs_to_chars[worst]:.2f}x "
                 f"(`{'/'.join(worst)}`) {verdict(vs_to_chars[worst] <= 1.25)}")
    if gcvt:
        worst = max(gcvt, key=gcvt.get)
        lines.append(f"gcvt within 1.05x of snprintf: worst {gcvt[worst]:.2f}x (`{'/'.join(worst)}`) "
                     f"{verdict(gcvt[worst] <= 1.05)}")
    return lines


def chart(times):
    """Two panels: times faster than the platform, and time over to_chars's."""
    digit_cases = [c for c in cases(times) if c[0] in ("ecvt", "fcvt")]
    row, left, width = 16, 150, 300
    height = 60 + row * len(digit_cases)
    panels = [("times faster than the platform's ecvt_r/fcvt_r", lambda c: times[c + ("platform_r",)] / times[c + ("efgcvt",)], [2, 3]),
              ("time ÷ std::to_chars's", lambda c: times[c + ("efgcvt",)] / times[c + ("to_chars",)], [1, 1.25])]
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{2 * (left + width) + 40}" height="{height}" '
           'font-family="sans-serif" font-size="11">', '<rect width="100%" height="100%" fill="white"/>']
    for p, (title, value, marks) in enumerate(panels):
        x0 = p * (left + width + 20) + left
        top = max(max(value(c) for c in digit_cases), max(marks)) * 1.1
        svg.append(f'<text x="{x0}" y="20" font-weight="bold">{title}</text>')
        for i, c in enumerate(digit_cases):
            y = 36 + i * row
            v = value(c)
            svg.append(f'<text x="{x0 - 6}" y="{y + 11}" text-anchor="end">{"/".join(c)}</text>')
            svg.append(f'<rect x="{x0}" y="{y}" width="{v / top * width:.1f}" height="{row - 4}" fill="#4a7ab5"/>')
            svg.append(f'<text x="{x0 + v / top * width + 3:.1f}" y="{y + 11}">{v:.2f}</text>')
        for m in marks:
            x = x0 + m / top * width
            svg.append(f'<line x1="{x:.1f}" y1="28" x2="{x:.1f}" y2="{height - 10}" stroke="#c33" stroke-dasharray="3,3"/>')
            svg.append(f'<text x="{x:.1f}" y="{height - 1}" text-anchor="middle" fill="#c33">{m}</text>')
    svg.append("</svg>")
    return "\n".join(svg) + "\n"


def main():
    global JUDGE
    args = sys.argv[1:]
    if args[:1] == ["--short-pass"]:
        JUDGE = False
        args = args[1:]
    if len(args) != 2:
        sys.exit("usage: report.py [--short-pass] BENCH.json OUTPUT-DIR")
    report = json.loads(Path(args[0]).read_text())
    context = dict(report.get("context", {}))
    context.setdefault("cpu", f"{platform.system()} {platform.machine()}")
    times = medians(report)
    out = Path(args[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "benchmarks.md").write_text(table(times, context))
    (out / "benchmarks.svg").write_text(chart(times))
    print("\n".join(targets(times)))


if __name__ == "__main__":
    main()
