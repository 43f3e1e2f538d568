#!/usr/bin/env python3
"""Checks the desktop file's MimeType against the system's type database: each type it claims
must cover .ai or .eps, PostScript (.ps) never; a claimed type that also covers extensions the
program refuses must be one the manual page names (image/x-eps: .epsi and .epsf).
Usage: desktop_types_test.py DESKTOP_FILE MANUAL_PAGE [MIME_DATABASE]"""
import re
import sys
import xml.etree.ElementTree as ElementTree

desktop, manual = sys.argv[1], sys.argv[2]
database = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/mime/packages/freedesktop.org.xml"
accepted = {".ai", ".eps"}
namespace = "{http://www.freedesktop.org/standards/shared-mime-info}"

globs, canonical = {}, {}
for node in ElementTree.parse(database).getroot():
    name = node.get("type")
    globs[name] = [g.get("pattern").lower() for g in node.findall(namespace + "glob")]
    for alias in node.findall(namespace + "alias"):
        canonical[alias.get("type")] = name

claimed = re.search(r"^MimeType=(.*)$", open(desktop, encoding="utf-8").read(), re.M).group(1)
page = open(manual, encoding="utf-8").read().replace("\\-", "-")
failures = []
for kind in filter(None, claimed.split(";")):
    patterns = globs.get(canonical.get(kind, kind))
    if patterns is None:
        failures.append(f"{kind}: not a type the database knows")
        continue
    extensions = {p[1:] for p in patterns if p.startswith("*.")}
    if ".ps" in extensions:
        failures.append(f"{kind}: covers .ps")
    if not extensions & accepted:
        failures.append(f"{kind}: covers none of .ai and .eps ({', '.join(sorted(extensions))})")
    for refused in sorted(extensions - accepted - {".ps"}):
        if kind not in page or refused not in page:
            failures.append(f"{kind}: covers {refused}, which the program refuses, and the manual page does not say so")
    print(f"{kind}: {', '.join(sorted(extensions))}")
for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
