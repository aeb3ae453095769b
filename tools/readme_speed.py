#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's speed table, from the benchmark reports docs/benchmarks.md and
docs/benchmarks-near-ties.md, between the lines
    <!-- speed table: written by tools/readme_speed.py -->  and  <!-- end of speed table -->.

    python3 -B tools/readme_speed.py                 prints the block
    python3 -B tools/readme_speed.py --write [FILE]  writes it into FILE's block (README.md unless named)
    python3 -B tools/readme_speed.py --check [FILE]  fails where FILE's block is not what it prints

The processor, the builds and every ratio come from the reports, so that a new run of
bench/run.sh --update-docs or bench/near_ties.sh --update-docs is followed by --write, and the
test that runs --check fails until it is.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BEGIN = "<!-- speed table: written by tools/readme_speed.py -->"
END = "<!-- end of speed table -->"

# The cases shown, a few of each band and kind of input, as bench/efgcvt_bench.cpp names them, and
# what each is; the input sets are bench/inputs.h's, which the README describes.
CASES = [
    ("ecvt/17/bits", "`ecvt`, 17 digits, random bits"),
    ("fcvt/2/prices", "`fcvt`, 2 places, prices"),
    ("ecvt/25/bits", "`ecvt`, 25 digits, random bits"),
    ("fcvt/17/uniform", "`fcvt`, 17 places, uniform"),
    ("length/ecvt/322/bits", "`ecvt`, 322 digits, random bits"),
    ("length/fcvt/1100/near1", "`fcvt`, 1100 places, near 1"),
    ("single/ecvt/322/max_subnormal", "`ecvt`, 322 digits, the largest subnormal"),
]
# The near-tie groups shown, as bench/near_ties.sh names them: the shortest and the longest.
NEAR_TIE_GROUPS = ["ecvt 1-18", "ecvt 92-187"]


def fail(message):
    sys.exit(f"readme_speed.py: {message}")


def benchmark_report(text):
    """The processor, the builds ({name: compiler and flags}) and each case's ratio per build."""
    head = re.search(r"^On (.+?), core \d+, .*? Builds: (.+?); each against", text, re.M)
    if not head:
        fail("docs/benchmarks.md's first paragraph is not in the form this script reads")
    processor = head.group(1)
    builds = dict(re.findall(r"([\w-]+): ([^;]+)", head.group(2)))
    header = re.search(r"^\| case \| longest \| band \| (.+?) \| worst \(build\) \|$", text, re.M)
    if not header:
        fail("docs/benchmarks.md has no table of ratios per build")
    names = [name.strip() for name in header.group(1).split("|")]
    if names != list(builds):
        fail(f"the ratio table's builds {names} are not the report's {list(builds)}")
    ratios = {}
    for case, _, band, cells in re.findall(r"^\| `([^`]+)` \| (\d+) \| (\w+) \| (.+) \|$", text, re.M):
        values = [cell.strip() for cell in cells.split("|")]
        if len(values) == len(names) + 1 and case not in ratios:
            ratios[case] = (band, dict(zip(names, values[:-1])))
    return processor, builds, ratios


def near_tie_report(text):
    """The processor, and each build's median per group: {build: {group: median}}, the build named
    as the benchmark report names it (g++ 12 at -O3 is gcc12-O3)."""
    head = re.search(r" on core \d+ of (.+?)\. ", text)
    if not head:
        fail("docs/benchmarks-near-ties.md's first paragraph is not in the form this script reads")
    medians = {}
    for block in re.findall(r"^```\n(.*?)^```$", text, re.M | re.S):
        built = re.search(r"built by (g\+\+|clang) (\d+)\.[\d.]+ \(Release: (-O\d)", block)
        if not built:
            continue
        compiler = "gcc" if built.group(1) == "g++" else "clang"
        name = f"{compiler}{built.group(2)}{built.group(3)}"
        rows = re.findall(r"^((?:ecvt|fcvt) \d+-\d+)\s+\d+\s+([\d.]+)\s", block, re.M)
        medians[name] = dict(rows)
    if not medians:
        fail("docs/benchmarks-near-ties.md has no build's table")
    return head.group(1), medians


def compilers(builds):
    """"g++ 12.2.0, clang 14.0.6 and clang 16.0.6, each at -O2 and -O3" from the builds' flags."""
    versions, levels = [], []
    for flags in builds.values():
        match = re.match(r"(.+?) (-O\d)", flags)
        if not match:
            fail(f"a build's flags are not in the form this script reads: {flags}")
        compiler = re.sub(r" \(.*?\)", "", match.group(1))
        if compiler not in versions:
            versions.append(compiler)
        if match.group(2) not in levels:
            levels.append(match.group(2))
    listed = ", ".join(versions[:-1]) + " and " + versions[-1] if len(versions) > 1 else versions[0]
    return f"{listed}, each at {' and '.join(levels)} with -DNDEBUG"


def block():
    processor, builds, ratios = benchmark_report((ROOT / "docs" / "benchmarks.md").read_text())
    near_processor, near = near_tie_report((ROOT / "docs" / "benchmarks-near-ties.md").read_text())
    if near_processor != processor:
        fail(f"the reports come from two processors: {processor} and {near_processor}")
    names = list(builds)
    lines = [
        BEGIN,
        f"On one core of an {processor}; builds: {compilers(builds)}.",
        "",
        "| calls | band | " + " | ".join(names) + " |",
        "|---|---|" + "---:|" * len(names),
    ]
    for case, what in CASES:
        if case not in ratios:
            fail(f"docs/benchmarks.md has no case {case}")
        band, cells = ratios[case]
        lines.append(f"| {what} (`{case}`) | {band} | " + " | ".join(cells[name] for name in names) + " |")
    for group in NEAR_TIE_GROUPS:
        cells = []
        for name in names:
            value = near.get(name, {}).get(group)
            cells.append(value if value is not None else "")
        if not any(cells):
            fail(f"docs/benchmarks-near-ties.md has no group {group}")
        digits = group.split(" ")[1].replace("-", " to ")
        lines.append(f"| near-ties, `ecvt` of {digits} digits, median | near-tie | " + " | ".join(cells) + " |")
    lines.append(END)
    return "\n".join(lines)


def main():
    text = block()
    if len(sys.argv) < 2:
        print(text)
        return
    mode = sys.argv[1]
    if mode not in ("--write", "--check") or len(sys.argv) > 3:
        sys.exit(__doc__)
    path = Path(sys.argv[2]) if len(sys.argv) == 3 else ROOT / "README.md"
    readme = path.read_text()
    pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
    if not pattern.search(readme):
        fail(f"{path} has no speed table block")
    updated = pattern.sub(lambda _: text, readme)
    if mode == "--write":
        path.write_text(updated)
    elif updated != readme:
        fail(f"{path}'s speed table is not the reports': run python3 -B tools/readme_speed.py --write")
    else:
        print("1 passed, 0 failed: the README's speed table is the benchmark reports'")


if __name__ == "__main__":
    main()
