#!/usr/bin/env python3
"""Runs the real orvanta-scan on a pseudo-terminal of 25 and of 80 columns and checks what its
screen shows: the progress line never wider than the terminal (nor after the terminal narrows),
and nothing of it left behind when the walk ends, fails to write its output, or is interrupted.

Usage: progress_terminal.py ORVANTA-SCAN

The screen is kept by a small model of a VT100's autowrap, carriage return, line feed and erase
to end of line; any other control the program writes fails the test. A walk is held in the middle
by a write lease on one of its files, taken by this script: the program's open of that file waits
until the lease is dropped, which gives the test a moment at which the line stands drawn.
"""
import codecs
import fcntl
import os
import select
import socket
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata

SCAN = os.path.abspath(sys.argv[1])
SKIPPED = 77
FAILURE = "art/f20.eps: リストのインデックスが範囲を超えています (2)\n"
# The last line of a walk that ends on its own: the outcomes counted.
SUMMARY = "orvanta-scan: 39 files inspected, 1 failed, 0 passed over\n"
failures = 0


class Screen:
    """The cells of a terminal of some width, fed with what the program writes."""

    def __init__(self, columns):
        self.columns = columns
        self.rows = [[]]
        self.row = self.col = 0
        self.pending_wrap = False
        self.wrapped = []  # the rows that overflowed, as they were
        self.decoder = codecs.getincrementaldecoder("utf-8")()
        self.escape = None

    def _cells(self):
        while len(self.rows) <= self.row:
            self.rows.append([])
        cells = self.rows[self.row]
        cells.extend(" " * (self.columns - len(cells)))
        return cells

    def _put(self, ch):
        width = 2 if unicodedata.east_asian_width(ch) in "WF" else 1
        if self.pending_wrap or self.col + width > self.columns:
            self.wrapped.append("".join(self._cells()))
            self.row, self.col, self.pending_wrap = self.row + 1, 0, False
        cells = self._cells()
        cells[self.col] = ch
        if width == 2:
            cells[self.col + 1] = ""
        self.col += width
        if self.col >= self.columns:
            self.col, self.pending_wrap = self.columns - 1, True

    def feed(self, data):
        for ch in self.decoder.decode(data):
            if self.escape is not None:
                self.escape += ch
                if ch.isalpha():
                    assert self.escape == "\x1b[K", f"unexpected control {self.escape!r}"
                    cells = self._cells()
                    cells[self.col:] = " " * (self.columns - self.col)
                    self.pending_wrap = False
                    self.escape = None
            elif ch == "\x1b":
                self.escape = ch
            elif ch == "\r":
                self.col, self.pending_wrap = 0, False
            elif ch == "\n":
                self.row, self.pending_wrap = self.row + 1, False
            else:
                assert ch.isprintable(), f"unexpected control {ch!r}"
                self._put(ch)

    def narrow(self, columns):
        """A terminal that does not rewrap: rows are cut at the new width."""
        self.columns = columns
        self.rows = [cells[:columns] for cells in self.rows]
        self.col = min(self.col, columns - 1)

    def lines(self):
        lines = ["".join(cells).rstrip() for cells in self.rows]
        while lines and not lines[-1]:
            lines.pop()
        return lines


class Run:
    """orvanta-scan on a new pseudo-terminal: standard input and error on it, output to a file."""

    def __init__(self, arguments, columns, out_path="walk-out", out=None, env=None):
        self.master, slave = os.openpty()
        self.resize(columns)
        self.screen = Screen(columns)
        self.raw = b""
        # A terminal that takes escape sequences unless a case says otherwise, whatever the
        # terminal type this test was started with.
        environment = {**os.environ, "LC_ALL": "C.UTF-8", "TERM": "xterm", **(env or {})}
        if out is None:
            with open(out_path, "wb") as out_file:
                self.process = subprocess.Popen([SCAN] + arguments, stdin=slave, stdout=out_file, stderr=slave,
                                                env=environment)
        else:
            self.process = subprocess.Popen([SCAN] + arguments, stdin=slave, stdout=out, stderr=slave,
                                            env=environment)
        os.close(slave)

    def resize(self, columns):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))

    def read(self, timeout):
        """Feeds the screen what arrives within the time; returns False at the end of the output."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:  # the other side is closed
            data = b""
        self.raw += data
        self.screen.feed(data)
        return bool(data)

    def wait_for(self, condition, what, timeout=20):
        deadline = time.monotonic() + timeout
        while not condition() and time.monotonic() < deadline:
            self.read(0.05)
        assert condition(), f"timed out waiting for {what}; the screen shows {self.screen.lines()}"

    def drain(self, quiet=0.3):
        """Feeds the screen until nothing arrives for a while."""
        while True:
            ready, _, _ = select.select([self.master], [], [], quiet)
            if not ready or not self.read(0):
                return

    def finish(self, timeout=20):
        deadline = time.monotonic() + timeout
        while self.read(0.1) and time.monotonic() < deadline:
            pass
        status = self.process.wait(timeout=max(1, deadline - time.monotonic()))
        os.close(self.master)
        return status

    def at_held_file(self):
        """Whether the walk has reported everything before the held file and shows its line."""
        lines = self.screen.lines()
        return any(line.startswith("art/f20.eps:") for line in lines) and "files done" in lines[-1]


class HeldFile:
    """A write lease on a file: a reader's open waits until it is dropped."""

    def __init__(self, path):
        self.broken = False
        signal.signal(signal.SIGIO, lambda *_: setattr(self, "broken", True))
        self.fd = os.open(path, os.O_RDONLY)
        try:
            fcntl.fcntl(self.fd, fcntl.F_SETLEASE, fcntl.F_WRLCK)
        except OSError as error:
            print(f"skipped: no lease can be taken here ({error.strerror})")
            sys.exit(SKIPPED)

    def release(self):
        if self.fd is not None:
            fcntl.fcntl(self.fd, fcntl.F_SETLEASE, fcntl.F_UNLCK)
            os.close(self.fd)
            self.fd = None


def check(name, condition, detail):
    global failures
    if condition:
        print(f"ok: {name}")
    else:
        print(f"{name}: {detail}")
        failures += 1


def scenario(name, columns, arguments, until_held, expected_status, expected_err, narrow_to=None,
             out_path="walk-out", expected_last=""):
    """Runs a walk whose file f30.ai is held until `until_held(run)` returns, then checks the screen."""
    held = HeldFile("art/f30.ai")
    run = Run(arguments, columns, out_path)
    try:
        run.wait_for(lambda: held.broken and run.at_held_file(), "the walk to reach the held file")
        run.drain()  # what was written before the walk stopped at the held file
        if narrow_to:
            run.resize(narrow_to)
            run.screen.narrow(narrow_to)
        until_held(run)
    finally:
        held.release()
    status = run.finish()
    expected_screen = Screen(columns)
    expected_screen.feed(expected_err.replace("\n", "\r\n").encode())
    if narrow_to:
        expected_screen.narrow(narrow_to)
    expected_screen.feed(expected_last.replace("\n", "\r\n").encode())
    lines, expected = run.screen.lines(), expected_screen.lines()
    wrapped = [row for row in run.screen.wrapped if "files done" in row or "found so far" in row]
    check(f"{name}, {columns} columns: exit status", status == expected_status,
          f"got {status}, expected {expected_status}")
    check(f"{name}, {columns} columns: nothing left of the progress line", lines == expected,
          f"the screen shows {lines}, expected {expected}")
    check(f"{name}, {columns} columns: the line never wrapped", not wrapped, f"wrapped rows {wrapped}")


def hold_past_the_rate(run):
    # Long enough for the rate to join the line when the walk goes on.
    deadline = time.monotonic() + 0.7
    while time.monotonic() < deadline:
        run.read(0.05)


def interrupt(sig):
    def send(run):
        run.process.send_signal(sig)
        # Waited for while the file is still held, so that the walk cannot run to its end first.
        deadline = time.monotonic() + 10
        while run.process.poll() is None and time.monotonic() < deadline:
            run.read(0.05)
    return send


def main():
    good = b"%!PS-Adobe-3.0\n%%Creator: Tool 1.0\n%%AI8_CreatorVersion: 1.0\n"
    with tempfile.TemporaryDirectory(prefix="orvanta-progress-") as work:
        os.chdir(work)
        os.mkdir("art")
        for i in range(40):
            name, content = (f"art/f{i:02}.eps", b"%!PS-Adobe-3.0\n%%Creator: Tool 1.0\n") if i == 20 \
                else (f"art/f{i:02}.ai", good)
            with open(name, "wb") as f:
                f.write(content)
        for columns in (25, 80):
            scenario("a walk to its end", columns, ["-r", "-j", "1", "art"], hold_past_the_rate, 1, FAILURE + SUMMARY)
            with open("walk-out") as out:
                check(f"a walk to its end, {columns} columns: every other file on standard output",
                      len(out.readlines()) == 39, "the output has other lines")
            scenario("a walk interrupted (SIGINT)", columns, ["-r", "art"], interrupt(signal.SIGINT),
                     -signal.SIGINT, FAILURE)
        scenario("a walk ended (SIGTERM)", 25, ["-r", "-j", "1", "art"], interrupt(signal.SIGTERM),
                 -signal.SIGTERM, FAILURE)
        scenario("the terminal narrowed during the walk", 80, ["-r", "-j", "1", "art"], hold_past_the_rate,
                 1, FAILURE, narrow_to=25, expected_last=SUMMARY)
        if os.access("/dev/full", os.W_OK):
            # The output is found lost when it is handed on before f20's failure: the walk stops
            # there, and the line is gone before the failure is told.
            run = Run(["-r", "-j", "1", "art"], 25, out_path="/dev/full")
            status = run.finish()
            expected_screen = Screen(25)
            expected_screen.feed((FAILURE + "orvanta-scan: write error: No space left on device\n"
                                  "orvanta-scan: 20 files inspected, 1 failed, 0 passed over\n")
                                 .replace("\n", "\r\n").encode())
            check("an output that cannot be written: exit status", status == 1, f"got {status}")
            check("an output that cannot be written: the walk stopped, nothing left of the progress line",
                  run.screen.lines() == expected_screen.lines(),
                  f"the screen shows {run.screen.lines()}, expected {expected_screen.lines()}")
        # Standard output a pipe, as in `| grep` or `| head -1`: no line is drawn, so none waits on
        # the terminal while the reader writes there, and none is left when the reader goes.
        for name, keep in (("read to its end", None), ("closed after one line", 1)):
            reader_r, reader_w = os.pipe()
            run = Run(["-r", "-j", "1", "art"], 80, out=reader_w)
            os.close(reader_w)
            with os.fdopen(reader_r, "rb") as reader:
                if keep:
                    reader.readline()
                else:
                    reader.read()
            status = run.finish()
            check(f"standard output a pipe {name}: no progress line drawn", b"found so far" not in run.raw,
                  f"the terminal got {run.raw[:200]!r}")
            check(f"standard output a pipe {name}: exit status",
                  status in ((1, -signal.SIGPIPE) if keep else (1,)), f"got {status}")
        # A socket is a pipe's like; /dev/null, as a file, keeps the line.
        here, there = socket.socketpair()
        run = Run(["-r", "-j", "1", "art"], 80, out=there.fileno())
        there.close()
        while here.recv(65536):
            pass
        run.finish()
        here.close()
        check("standard output a socket: no progress line drawn", b"found so far" not in run.raw,
              f"the terminal got {run.raw[:200]!r}")
        run = Run(["-r", "-j", "1", "art"], 80, out_path="/dev/null")
        run.finish()
        check("standard output /dev/null: the line is drawn", b"found so far" in run.raw,
              f"the terminal got {run.raw[:200]!r}")
        # A terminal that takes no escape sequences: the line is drawn and cleared with spaces.
        run = Run(["-r", "-j", "1", "art"], 80, env={"TERM": "dumb"})
        status = run.finish()
        expected_screen = Screen(80)
        expected_screen.feed((FAILURE + SUMMARY).replace("\n", "\r\n").encode())
        check("TERM=dumb: the line is drawn", b"found so far" in run.raw, f"the terminal got {run.raw[:200]!r}")
        check("TERM=dumb: no escape sequence", b"\x1b" not in run.raw, f"the terminal got {run.raw[:300]!r}")
        check("TERM=dumb: nothing left of the line", run.screen.lines() == expected_screen.lines(),
              f"the screen shows {run.screen.lines()}")
    print(f"{failures} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
