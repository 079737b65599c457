#!/usr/bin/env bash
# Builds Larkspindle.dll in a fresh build folder and writes dist/Larkspindle-<version>.zip:
# the DLL, README.txt and the help page made from it (Larkspindle.html), the example
# Larkspindle.INI, LICENSE, CHANGES.txt and settings.png.
# The version comes from resources/version.h. Two runs give byte-identical zips.
#
# Options: --build-dir DIR (default build/release; emptied first), --dist-dir DIR (default dist).
# JOBS=N limits the build's parallel work (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
top=$(pwd)

build=build/release
dist=dist
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build=$2; shift 2 ;;
        --dist-dir) dist=$2; shift 2 ;;
        *) echo "usage: $0 [--build-dir DIR] [--dist-dir DIR]" >&2; exit 2 ;;
    esac
done

die() { echo "release: $*" >&2; exit 1; }

version=$(sed -n 's/^#define LSP_VERSION_TEXT "\([^"]*\)"$/\1/p' resources/version.h)
[ -n "$version" ] || die "no LSP_VERSION_TEXT in resources/version.h"
[ -f docs/settings-dialog.png ] || die "docs/settings-dialog.png (the picture of the dialog) is missing"

bash scripts/setup.sh release
rm -rf "$build"
cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build" --target Larkspindle -j"$jobs" >/dev/null
dll="$build/bin/Larkspindle.dll"

# A path of this machine inside the DLL would make the package depend on where it was built.
# (No grep -q: with pipefail, strings stopped early by it would hide the match.)
if { strings -a "$dll"; strings -a -el "$dll"; } |
    grep -F -e "$top" -e "$(realpath "$build")" >/dev/null; then
    die "$dll holds a build path ($top or $build)"
fi

stage="$build/package"
mkdir -p "$stage" "$dist"
cp "$dll" "$stage/Larkspindle.dll"
cp docs/settings-dialog.png "$stage/settings.png"
# The texts are for Windows users: CR LF line ends, the version filled in, the titles'
# underlines as long as the titles.
for text in packaging/README.txt packaging/CHANGES.txt packaging/Larkspindle.INI LICENSE; do
    python3 tools/package_text.py "$text" "$stage/$(basename "$text")" "$version"
done
# The settings dialog's Help opens this page beside the DLL: README.txt as a web page.
python3 tools/make_help_page.py packaging/README.txt "$stage/Larkspindle.html" "$version"

zip="$dist/Larkspindle-$version.zip"
python3 tools/make_zip.py "$zip" "$stage"
echo "$zip"
