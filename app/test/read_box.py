#!/usr/bin/python3
"""Reads the text of the program's box with the given title through the accessibility bus
(AT-SPI), as a screen reader reads it to the user, and prints it; waits up to ten seconds for the
box to appear.

Usage: read_box.py TITLE
"""
import sys
import time

import pyatspi

from accessible_tree import descendants

title = sys.argv[1]


def box_text():
    """The texts the box shows, in order: its labels, or the text area a long text scrolls in."""
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.name != "orvanta":
            continue
        for window in descendants(application):
            if window.getRole() not in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG) or window.name != title:
                continue
            texts = []
            for part in descendants(window):
                if part.getRole() == pyatspi.ROLE_LABEL and part.name:
                    texts.append(part.name)
                elif part.getRole() == pyatspi.ROLE_TEXT:
                    text = part.queryText()
                    texts.append(text.getText(0, text.characterCount))
            return texts
    return None


deadline = time.monotonic() + 10
while (texts := box_text()) is None:
    if time.monotonic() > deadline:
        sys.exit(f"no box titled '{title}'")
    time.sleep(0.2)
print("\n".join(texts))
