#!/usr/bin/python3
"""Reads the running window through the accessibility bus (AT-SPI), as a screen reader does, and
checks that each box is named by its label and that the status line can be read.

Usage: accessibility_check.py PATH FILE_VERSION CREATOR_VERSION PROMPT
"""
import sys
import time

import pyatspi

from accessible_tree import descendants

path, file_version, creator_version, prompt = sys.argv[1:5]
expected_boxes = [
    ("ファイル名：", path),
    ("ファイルバージョン：", file_version),
    ("ファイルを作成したソフトのバージョン：", creator_version),
]


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def labelled_by(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def read_window():
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.name != "orvanta":
            continue
        boxes, bars = [], []
        for accessible in descendants(application):
            role = accessible.getRole()
            if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
                boxes.append((accessible.name, text_of(accessible), labelled_by(accessible)))
            elif role == pyatspi.ROLE_STATUS_BAR:
                bars.append(accessible.name)
        return boxes, bars
    return None, None


deadline = time.monotonic() + 20
while True:
    boxes, bars = read_window()
    if boxes is not None and [(name, text) for name, text, _ in boxes] == expected_boxes and bars == [prompt]:
        break
    if time.monotonic() > deadline:
        sys.exit(f"FAIL: boxes {boxes}, status bars {bars}")
    time.sleep(0.3)
for name, _, labels in boxes:
    if labels != [name]:
        sys.exit(f"FAIL: box '{name}' is labelled by {labels}")
print("AT-SPI: " + "; ".join(f"'{name}' reads '{text}'" for name, text, _ in boxes) + f"; status bar '{bars[0]}'")
