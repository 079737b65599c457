#!/usr/bin/env bash
# Installs the Debian 12 packages that one of the repository's commands needs, and does
# nothing when they are all there. The terminal gets one line per step; the package
# manager's output goes to build/setup.log, whose last lines are shown when a step fails.
# Uses sudo when not run as root.
#
#   bash scripts/setup.sh [COMMAND...]     COMMAND: test (the default: everything), demo,
#                                          lint, fuzz, release, render, bench
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

# Package groups, by what they are for; each command below names the groups it needs.
build=(cmake make g++ python3 git g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest)
wine=(wine wine32:i386 fonts-wine xvfb xauth)
native_tests=(libgtest-dev libbenchmark-dev valgrind)
# A recipient's mail library: the outgoing translator's output is read with GMime's parser.
recipient=(libgmime-3.0-dev pkg-config)
analysis=(clang clang-tidy clang-format cppcheck)
fuzzing=(clang libclang-rt-14-dev llvm-14 gcc-multilib lib32stdc++-12-dev)
# The dialog's picture (scripts/render-dialog.sh): the screenshot; the fonts it is drawn
# with come with fonts-wine.
picture=(imagemagick x11-apps)
# The architecture picture (scripts/render-architecture.sh), checked by the lint step.
diagram=(graphviz)
peers=(libgmime-3.0-dev libkf5codecs-dev qtbase5-dev pkg-config)
# Text the raw-charset detector's letter model is built from, and the held-out text its
# accuracy is measured on (the native build checks both).
prose=(fortunes-ru manpages-ru manpages-uk manpages-uk-dev hunspell-uk fortunes-bg hunspell-bg
       hunspell-be manpages-sr manpages-mk manpages-el hunspell-he manpages-de manpages-fr
       manpages-es manpages-it manpages-pt-br manpages-nl manpages-sv manpages-da manpages-pl
       manpages-cs manpages-hu manpages-ro)

wanted=()
for command in "${@:-test}"; do
    case $command in
        demo) groups=(build wine) ;;
        release) groups=(build) ;;
        render) groups=(build wine picture) ;;
        lint) groups=(build native_tests recipient analysis diagram) ;;
        fuzz) groups=(build fuzzing) ;;
        bench) groups=(build wine native_tests peers prose) ;;
        test) groups=(build wine native_tests recipient analysis fuzzing picture diagram prose) ;;
        *)
            echo "setup: no command '$command' (test, demo, lint, fuzz, release, render, bench)" >&2
            exit 2
            ;;
    esac
    for group in "${groups[@]}"; do
        declare -n list=$group
        wanted+=("${list[@]}")
    done
done

missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root() { "$@"; }
elif command -v sudo >/dev/null; then
    as_root() { sudo "$@"; }
else
    echo "setup: installing ${missing[*]} needs root or sudo" >&2
    exit 1
fi

log=build/setup.log
mkdir -p build
: >"$log"
# wine32 comes from the i386 architecture.
if [[ " ${missing[*]} " == *":i386 "* ]] &&
    ! grep -qx i386 <<<"$(dpkg --print-foreign-architectures)"; then
    quietly "$log" "setup: adding the i386 architecture (for wine32)" \
        as_root dpkg --add-architecture i386
fi
quietly "$log" "setup: updating the package lists" as_root apt-get update
quietly "$log" "setup: installing ${missing[*]} (output in $log)" \
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
