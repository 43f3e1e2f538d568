#!/usr/bin/env python3
"""Packs files into a zip that depends on their contents only: entries in the given order, each
with the given time and a fixed mode. Usage: make_zip.py ZIP EPOCH FILE..."""
import os
import sys
import time
import zipfile

archive_path, epoch, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot hold a time before 1980
with zipfile.ZipFile(archive_path + ".new", "w", zipfile.ZIP_DEFLATED) as archive:
    for path in files:
        entry = zipfile.ZipInfo(os.path.basename(path), stamp)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3  # Unix, so that the mode below is what unzip sets
        entry.external_attr = (0o100755 if path.endswith(".exe") else 0o100644) << 16
        with open(path, "rb") as source:
            archive.writestr(entry, source.read(), compresslevel=9)
os.replace(archive_path + ".new", archive_path)
