#!/usr/bin/env python3
"""Writes the notices of the libraries linked into the Windows programs: a heading, then for each
library the line that names it and where its text comes from, and that text as it is, in UTF-8
with Windows' line ends. Usage: third_party_notices.py OUTPUT TITLE FILE [TITLE FILE]..."""
import os
import sys

output, pairs = sys.argv[1], sys.argv[2:]
if not pairs or len(pairs) % 2 != 0:
    sys.exit("third_party_notices.py: give a title and a file for each library")
parts = [
    "Orvanta for Windows carries the following libraries, linked into its programs.\n"
    "Their copyright notices and licences follow, as their sources give them.\n"
]
for title, path in zip(pairs[0::2], pairs[1::2]):
    with open(path, "rb") as source:
        text = source.read().decode("utf-8")  # a text that is not UTF-8 stops the build
    parts.append("=" * 78 + "\n" + title + "\n" + "=" * 78 + "\n\n" + text.strip("\n") + "\n")
notices = "\n\n".join(parts).replace("\r\n", "\n").replace("\n", "\r\n")
with open(output + ".new", "w", encoding="utf-8", newline="") as target:
    target.write(notices)
os.replace(output + ".new", output)
