#!/usr/bin/env python3
"""Records a Wine prefix's files and registry, and compares two records.

  prefix_state.py save PREFIX EXPORT.reg OUT.json   (EXPORT.reg: what `regedit /E` wrote)
  prefix_state.py compare BEFORE.json AFTER.json

The comparison fails on any file or registry value that differs, appeared or went away. Allowed
are only what Windows Installer keeps for itself once it has run (its empty cache folders and
empty keys of its own records), the key Wine adds for each desktop it starts, and Wine's volatile
key for the system parameters, without values.
"""
import hashlib
import json
import os
import re
import sys

# Keys that may appear, each with the value names it may hold.
ALLOWED_NEW_KEYS = [
    (re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer(\\|$)"), set()),
    (re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer(\\|$)"), set()),
    (re.compile(r"^HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Microsoft\\Installer(\\|$)"), set()),
    (re.compile(r"^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\\{[0-9a-f-]+\}(\\0000)?$"),
     {'"GraphicsDriver"'}),
    # Wine's volatile key for the system parameters, made when a program first reads one (the
    # window's tooltips do); it goes when the Wine server stops.
    (re.compile(r"^HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Wine\\Temporary System Parameters(\\|$)"), set()),
]
INSTALLER_FOLDERS = re.compile(r"^drive_c/windows/Installer$|^drive_c/users/[^/]+/AppData/Roaming/Microsoft/Installer$")


def read_export(path):
    with open(path, "rb") as export:
        text = export.read().decode("utf-16")
    keys = {}
    current = None
    pending = ""
    for line in text.splitlines():
        if pending:
            line = pending + line.lstrip()
            pending = ""
        if line.endswith("\\") and current is not None and not line.startswith("["):
            pending = line[:-1]
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
            keys[current] = {}
        elif current is not None and line and line[0] in '"@':
            name, _, data = line.partition("=") if line[0] == "@" else split_value(line)
            keys[current][name] = data
    return keys


def split_value(line):
    # "name"=data, where the name may hold escaped quotes.
    end = 1
    while line[end] != '"':
        end += 2 if line[end] == "\\" else 1
    return line[: end + 1], "=", line[end + 2:]


def read_files(prefix):
    files = {}
    for folder, subfolders, names in os.walk(os.path.join(prefix, "drive_c")):
        subfolders.sort()
        relative = os.path.relpath(folder, prefix)
        files[relative] = "folder"
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                files[os.path.join(relative, name)] = "link " + os.readlink(path)
            else:
                with open(path, "rb") as content:
                    files[os.path.join(relative, name)] = hashlib.sha256(content.read()).hexdigest()
    return files


def compare(before, after):
    problems = []
    for path in sorted(set(before["files"]) | set(after["files"])):
        old, new = before["files"].get(path), after["files"].get(path)
        if old == new:
            continue
        empty_installer_folder = old is None and new == "folder" and INSTALLER_FOLDERS.match(path) and not any(
            other.startswith(path + "/") for other in after["files"])
        if not empty_installer_folder:
            problems.append(f"file {path}: {old or 'absent'} -> {new or 'absent'}")
    old_keys, new_keys = before["registry"], after["registry"]
    for key in sorted(set(old_keys) | set(new_keys)):
        if key not in new_keys:
            problems.append(f"key [{key}] went away")
            continue
        if key not in old_keys:
            if not any(pattern.match(key) and set(new_keys[key]) <= names for pattern, names in ALLOWED_NEW_KEYS):
                problems.append(f"key [{key}] appeared, values: {sorted(new_keys[key]) or 'none'}")
            continue
        old_values, new_values = old_keys.get(key, {}), new_keys[key]
        for name in sorted(set(old_values) | set(new_values)):
            if old_values.get(name) != new_values.get(name):
                problems.append(f"[{key}] {name}: {old_values.get(name, 'absent')} -> {new_values.get(name, 'absent')}")
    return problems


def main():
    if sys.argv[1] == "save":
        prefix, export, out = sys.argv[2:5]
        with open(out, "w", encoding="utf-8") as record:
            json.dump({"files": read_files(prefix), "registry": read_export(export)}, record)
        return 0
    with open(sys.argv[2], encoding="utf-8") as first, open(sys.argv[3], encoding="utf-8") as second:
        problems = compare(json.load(first), json.load(second))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
