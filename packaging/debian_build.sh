#!/usr/bin/env bash
# Builds the Debian source and binary packages of a source tree in a copy of it:
# packaging/debian_build.sh SOURCE_TREE OUT_DIR. The copy is OUT_DIR/orvanta-<version>: the
# tree as it is, without git's files, the preset builds, the release folder and debhelper's
# build folder; every file's mode is normalised, so that neither
# the checkout's nor the caller's umask reaches the packages. The .dsc, the source tarball, the
# .deb files, the .buildinfo and the .changes land in OUT_DIR. DEB_BUILD_OPTIONS is passed on
# (nocheck leaves the test suites out).
set -euo pipefail
source_tree=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(dpkg-parsechangelog -l "$source_tree/debian/changelog" -SVersion)
copy="$out/orvanta-$version"
rm -rf "$copy"
mkdir -p "$copy"
tar -C "$source_tree" --exclude=./build --exclude="./build-*" --exclude=./dist --exclude='./obj-*' --exclude=./.git -cf - . |
  tar -xf - -C "$copy"
chmod -R u=rwX,go=rX "$copy"
cd "$copy"
dpkg-buildpackage -us -uc
