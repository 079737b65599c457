#!/usr/bin/env bash
# Runs a Wine test program again and again, each run in a fresh virtual display and
# Wine server as the test command runs it, and counts the failures of each test.
#
#   bash scripts/wine-stress.sh [-n RUNS] [-c CPUS] [-l BUSY] [-b BINDIR] [-o OUTDIR]
#                               [-x DISPLAY] [PROGRAM [ARGS...]]
#
#   -n RUNS    how many runs (default 100)
#   -c CPUS    pin everything (Xvfb, Wine, the program, the busy loops) to these cores,
#              as taskset -c takes them (default: no pinning)
#   -l BUSY    this many busy loops on the same cores while the runs go on (default 0)
#   -b BINDIR  the folder with the programs and Larkspindle.dll (default: build/win32/bin,
#              built first)
#   -o OUTDIR  where the copies, the logs of failed runs and summary.txt go
#              (default build/stress/<time>)
#   -x DISPLAY the first X display number to try (default 99); loops run side by side
#              should start far apart
#   PROGRAM    relative to BINDIR (default host_tests.exe --gtest_brief=1)
#
# Each loop has its own copy of the build's Wine prefix and of BINDIR (the tests write
# files beside the DLL), so several loops can run at once. A run that times out (300 s,
# as ctest allows) or exits nonzero without naming a failed test is counted under
# "(program)".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=100
cpus=""
busy=0
bindir=""
outdir=build/stress/$(date +%Y%m%d-%H%M%S)-$$
display=99
while getopts "n:c:l:b:o:x:" opt; do
    case $opt in
        n) runs=$OPTARG ;;
        c) cpus=$OPTARG ;;
        l) busy=$OPTARG ;;
        b) bindir=$OPTARG ;;
        o) outdir=$OPTARG ;;
        x) display=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- host_tests.exe --gtest_brief=1

if [ -z "$bindir" ]; then
    bash scripts/setup.sh
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 -j"$(nproc)" >/dev/null
    bindir=build/win32/bin
fi
if [ ! -f build/win32/wineprefix/.larkspindle-ready ]; then
    # The build's own prefix, made as the test command makes it; each loop copies it.
    (cd build/win32/bin && ../wine-run.sh ./host_tests.exe --gtest_list_tests >/dev/null)
fi

mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)
rm -rf "$outdir/bin"
cp -a "$bindir" "$outdir/bin"
bindir=$outdir/bin
prefix=$outdir/wineprefix
rm -rf "$prefix"
cp -a "$root/build/win32/wineprefix" "$prefix"

pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")

loaders=()
stop_loaders() {
    for pid in "${loaders[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_loaders EXIT
trap 'exit 143' TERM INT
for ((i = 0; i < busy; i++)); do
    "${pin[@]}" bash -c 'while :; do :; done' &
    loaders+=($!)
done

declare -A failures=()
failed_runs=0
start=$(date +%s)
for ((run = 1; run <= runs; run++)); do
    log=$outdir/run-$run.log
    rc=0
    # shellcheck disable=SC2016 # expanded by the inner shell
    timeout -k 10 300 "${pin[@]}" env WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" \
        xvfb-run -a -n "$display" -s "-screen 0 1024x768x24" \
        bash -c 'cd "$1" && shift && wine "$@"; rc=$?; wineserver -k 2>/dev/null; exit $rc' \
        wine-stress "$bindir" "$@" >"$log" 2>&1 || rc=$?
    if [ $rc -eq 0 ]; then
        rm -f "$log"
        continue
    fi
    # A run cut short can leave the Wine server and its helpers behind.
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    failed_runs=$((failed_runs + 1))
    names=$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_/]*\.[A-Za-z0-9_/]*\).*/\1/p' "$log" | sort -u)
    [ -n "$names" ] || names="(program)"
    for name in $names; do
        failures[$name]=$((${failures[$name]:-0} + 1))
    done
    echo "run $run: exit $rc: $(echo "$names" | tr '\n' ' ')"
done
elapsed=$(($(date +%s) - start))

{
    echo "program: $*"
    echo "cores: ${cpus:-all}  busy loops: $busy"
    echo "runs: $runs  failed runs: $failed_runs  wall time: ${elapsed} s"
    for name in "${!failures[@]}"; do
        echo "  ${failures[$name]}  $name"
    done | sort -k2
} | tee "$outdir/summary.txt"
# The copies go; the logs and the summary stay.
rm -rf "$prefix" "$bindir"
[ $failed_runs -eq 0 ]
