#!/usr/bin/env bash
# Shows what Larkspindle does to Russian mail: builds Larkspindle.dll and the test host,
# which plays the mail client, and runs each message of a folder through the plug-in.
# For every message it prints the header lines as the mail client shows them without the
# plug-in, then with it, then the subject box, then the first lines of the body without
# and with it; for mail being sent, last, what a recipient's mailer (Python's email
# package) shows of it without and with the plug-in. UTF-8, LF line ends.
#
#   bash scripts/demo.sh [--verbose] [DIR]
#     DIR        a folder of your own messages: *.msg or *.eml files, each the header
#                lines, an empty line and the body (default: samples/). A file whose name
#                holds "outgoing" goes through the outgoing translator instead.
#     --verbose  also what the mail client sees of each call: result codes, translator
#                types and flags, icons.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
source scripts/lib.sh

args=()
for a in "$@"; do
    case $a in
        --verbose) args+=("$a") ;;
        -*)
            echo "usage: bash scripts/demo.sh [--verbose] [DIR]" >&2
            exit 2
            ;;
        *)
            dir=$(cd "$here" && realpath -e "$a") || exit 2
            [ -d "$dir" ] || { echo "demo: $a is not a folder" >&2; exit 2; }
            # Wine sees the Unix root as drive Z:.
            args+=("Z:${dir//\//\\}")
            ;;
    esac
done

bash scripts/setup.sh demo
log=build/demo-build.log
mkdir -p build
: >"$log"
quietly "$log" "demo: building Larkspindle.dll and the test host (output in $log)" \
    bash -c "cmake --preset win32 && cmake --build --preset win32 -j$jobs --target demo_host"
sent=$PWD/build/demo-sent
rm -rf "$sent"
mkdir -p "$sent"
# Through a pipe: Wine then hands the program's bytes on as they are.
build/win32/wine-run.sh build/win32/bin/demo_host.exe --sent "Z:${sent//\//\\}" "${args[@]}" | cat
if [ -n "$(ls -A "$sent")" ]; then
    echo "What a recipient's mailer shows of the mail sent (Python's email package):"
    echo
    python3 tools/demo/recipient_view.py "$sent"
fi
echo "Your own messages: bash scripts/demo.sh DIR (*.msg or *.eml files); every call: --verbose"
