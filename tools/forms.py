#!/usr/bin/env python3
"""The dispatch table of src/forms.h as its readers need it: its rows for tools/near_ties.py, and
as the table that docs/design.md shows, between the lines
    <!-- dispatch table: written by tools/forms.py -->  and  <!-- end of dispatch table -->.

    python3 tools/forms.py               prints the table
    python3 tools/forms.py --write F...  writes it into each file's block
    python3 tools/forms.py --check F...  fails where a file's block is not what it prints
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BEGIN = "<!-- dispatch table: written by tools/forms.py -->"
END = "<!-- end of dispatch table -->"


def widest_max_digits(words):
    """The most digits that the widest form of this many words takes: 10^n < 2^(64 w - 18)."""
    n = 0
    while (10 ** (n + 1)).bit_length() - 1 < 64 * words - 18:
        n += 1
    return n


def dispatch_table():
    """src/forms.h's rows, {path: (max_digits, max_reach)}, in order, and its named constants, read
    from the header as it writes them: a row changed there changes every reader."""
    text = (ROOT / "src" / "forms.h").read_text()
    constants = {name: int(value) for name, value in re.findall(r"constexpr int (k\w+) = (-?\d+);", text)}

    def value_of(expression):
        expression = expression.strip()
        call = re.fullmatch(r"widest_max_digits\((\w+)\)", expression)
        if call:
            return widest_max_digits(value_of(call.group(1)))
        return int(expression) if re.fullmatch(r"-?\d+", expression) else constants[expression]

    table = re.search(r"inline constexpr Form kForms\[\] = \{(.*?)\n\};", text, re.S)
    assert table, "kForms is not in the form this script reads"
    rows = {path: (value_of(digits), value_of(reach))
            for path, digits, reach in re.findall(r"\{Path::(\w+), ([^,{}]+), ([^,{}]+)\}", table.group(1))}
    assert list(rows) == ["one_word", "scaled", "head", "wide", "widest"], f"kForms' rows are {list(rows)}"
    return rows, constants


# What each form is; the limits come from the rows.
POWERS = {
    "one_word": "the 128-bit power's high word, rounded up: one 64 x 64-bit product",
    "scaled": "128 bits, from a table of every power (`src/scaled_digits.h`)",
    "head": "128 bits to {kHeadNarrowMaxDigits} digits, 192 beyond: the first 19 digits and one word more",
    "wide": "192 bits, from the 128-bit table and a table of one word more (`src/wide_digits.h`)",
    "widest": "64 w bits, w = {kWidestMinWords} to {kWidestMaxWords}, made from every 27th power (`src/wide_digits.cpp`)",
}


def spans(rows, no_reach):
    """Each row's ecvt digit counts and fcvt reaches, from the row before it to its own limit."""
    ecvt_from, fcvt_from = 1, None
    for path, (digits, reach) in rows.items():
        ecvt = f"{ecvt_from} to {digits}" if ecvt_from < digits else f"{digits}"
        if reach == no_reach:
            fcvt = "none"
        elif fcvt_from is None:
            fcvt = f"up to {reach}"
        else:
            fcvt = f"{fcvt_from} to {reach}" if fcvt_from < reach else f"{reach}"
        yield path, ecvt, fcvt
        ecvt_from = digits + 1
        if reach != no_reach:
            fcvt_from = reach + 1


def markdown():
    rows, constants = dispatch_table()
    lines = [
        BEGIN,
        "| form | `ecvt` digits | `fcvt` reach d + ndigit | power of ten |",
        "|---|---|---|---|",
    ]
    for path, ecvt, fcvt in spans(rows, constants["kNoReach"]):
        name = path.replace("_", "-")
        if path == "scaled":
            ecvt = f"0, and {ecvt}"
        lines.append(f"| {name} | {ecvt} | {fcvt} | {POWERS[path].format(**constants)} |")
    last_digits, last_reach = list(rows.values())[-1]
    lines.append(f"| exact | {last_digits + 1} on | {last_reach + 1} on | none: the whole expansion |")
    lines.append(END)
    return "\n".join(lines)


def replace_block(text, block):
    pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
    return pattern.sub(lambda _: block, text) if pattern.search(text) else None


def main():
    block = markdown()
    if len(sys.argv) < 2:
        print(block)
        return
    mode, files = sys.argv[1], sys.argv[2:]
    failed = []
    for name in files:
        path = Path(name)
        text = path.read_text()
        updated = replace_block(text, block)
        if updated is None:
            failed.append(f"{name} has no dispatch table block")
        elif mode == "--write":
            path.write_text(updated)
        elif updated != text:
            failed.append(f"{name}'s dispatch table is not src/forms.h's: run tools/forms.py --write {name}")
    if failed:
        sys.exit("\n".join(failed))
    if mode == "--check":
        print(f"{len(files)} passed, 0 failed: the dispatch tables are src/forms.h's")


if __name__ == "__main__":
    main()
