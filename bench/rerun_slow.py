#!/usr/bin/env python3
"""Runs again the cases of a benchmark run that went through a slow phase of the host.

    rerun_slow.py BENCH.json ROUNDS -- BENCHMARK-COMMAND...

Every case of an input set also times the same anchor, ecvt of 17 digits of the set's
values, so the anchor tells the machine's pace while the case ran. On a shared host a core
runs well behind its pace for minutes at a time, and there this library's ratios to its
peers read up to a quarter higher than where it runs at its pace: its code keeps more of
the core busy than theirs, and loses more to whatever shares it. A case whose anchor took
more than SLOW times the quickest anchor of its input set ran in such a phase. Such cases
are run again with BENCHMARK-COMMAND, the benchmark binary and its options, to which a
filter and an output file are added, up to ROUNDS times while any remain slow; each case
keeps the run whose anchor was quickest. BENCH.json is rewritten, with a note in its
context of the cases run again and of those still slow, which the report shows."""
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

SLOW = 1.10


def anchors(report):
    """{case name: its anchor in ns}, for the cases that time one: the median of repetitions,
    or the one run."""
    return {b["run_name"]: b["anchor"] for b in report["benchmarks"]
            if "anchor" in b and (b.get("run_type") != "aggregate" or b.get("aggregate_name") == "median")}


def input_set(case):
    return case.split("/")[-1]


def slow_cases(found):
    quickest = {}
    for case, anchor in found.items():
        quickest[input_set(case)] = min(anchor, quickest.get(input_set(case), anchor))
    return sorted(case for case, anchor in found.items() if anchor > SLOW * quickest[input_set(case)])


def run_again(command, cases):
    with tempfile.TemporaryDirectory() as work:
        out = Path(work) / "again.json"
        pattern = "^(" + "|".join(re.escape(case) for case in cases) + ")$"
        subprocess.run(command + [f"--benchmark_filter={pattern}", f"--benchmark_out={out}",
                                  "--benchmark_out_format=json"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return json.loads(out.read_text())


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[2] != "--":
        sys.exit("usage: rerun_slow.py BENCH.json ROUNDS -- BENCHMARK-COMMAND...")
    path, rounds, command = Path(args[0]), int(args[1]), args[3:]
    report = json.loads(path.read_text())
    again = set()
    for _ in range(rounds):
        slow = slow_cases(anchors(report))
        if not slow:
            break
        again.update(slow)
        fresh = run_again(command, slow)
        before, after = anchors(report), anchors(fresh)
        better = {case for case in slow if case in after and after[case] < before[case]}
        entries = {}
        for b in fresh["benchmarks"]:
            if b.get("run_name") in better:
                entries.setdefault(b["run_name"], []).append(b)
        kept = []
        for b in report["benchmarks"]:
            case = b.get("run_name")
            if case in better:
                if case in entries:
                    kept.extend(entries.pop(case))
            else:
                kept.append(b)
        report["benchmarks"] = kept
    still = slow_cases(anchors(report))
    report["context"]["slow_phase_reruns"] = {"slow": SLOW, "rounds": rounds, "run_again": sorted(again),
                                              "still_slow": still}
    path.write_text(json.dumps(report, indent=2))
    print(f"rerun_slow.py: {len(again)} cases ran again, {len(still)} still slow")


if __name__ == "__main__":
    main()
