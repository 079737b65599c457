#!/usr/bin/env bash
# Runs every libFuzzer target (or the ones named) at once, each on its own core, and
# prints one line of figures per target. Any crash, leak, sanitizer report or broken
# invariant fails the run; the input that caused it is kept under build/<preset>/findings/.
#
#   bash scripts/fuzz.sh [-t SECONDS] [-r RUNS] [-p PRESET] [-c] [TARGET...]
#     -t  time per target (default 60); -r  stop a target after this many runs as well
#     -p  fuzz (default) or fuzz32, the same targets built for 32-bit x86 like the DLL
#     -c  afterwards, the coverage of the product sources by the targets' corpora,
#         per file (a separate clang coverage build)
# Each target's corpus grows in build/<preset>/corpus/<target>, starting from the seeds in
# tests/fuzz/corpus/<target>; targets are named without the fuzz_ prefix. JOBS=N runs at
# most N targets at once (default: every core), the rest as cores come free.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

seconds=60
runs=""
coverage=0
preset=fuzz
while getopts "t:r:p:c" opt; do
    case $opt in
        t) seconds=$OPTARG ;;
        r) runs=$OPTARG ;;
        p) preset=$OPTARG ;;
        c) coverage=1 ;;
        *) echo "usage: $0 [-t SECONDS] [-r RUNS] [-p PRESET] [-c] [TARGET...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

bash scripts/setup.sh fuzz
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$jobs" >/dev/null

out=build/$preset
bin=$out/tests/fuzz
if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for f in "$bin"/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi

mkdir -p "$out/logs"
for t in "${targets[@]}"; do
    [ -x "$bin/fuzz_$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
done
for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true  # each target's own result is in its .rc file
    done
    rm -f "$out/logs/$t.rc"
    work=$out/corpus/$t findings=$out/findings/$t
    mkdir -p "$work" "$findings" "tests/fuzz/corpus/$t"
    extra=()
    [ -f "tests/fuzz/$t.options" ] && read -r -a extra <"tests/fuzz/$t.options"
    [ -n "$runs" ] && extra+=("-runs=$runs")
    (
        start=$SECONDS
        rc=0
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -dict=tests/fuzz/header.dict -artifact_prefix="$findings/" \
            "${extra[@]}" "$work" "tests/fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1 || rc=$?
        echo $((SECONDS - start)) >"$out/logs/$t.seconds"
        echo $rc >"$out/logs/$t.rc"
    ) &
done
wait

failed=0
printf '%-22s %12s %8s %8s %8s %8s  %s\n' target runs seconds cov ft corpus result
for t in "${targets[@]}"; do
    log=$out/logs/$t.log
    if [ "$(cat "$out/logs/$t.rc" 2>/dev/null)" = 0 ]; then result=ok; else result=FAILED failed=1; fi
    stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    printf '%-22s %12s %8s %8s %8s %8s  %s\n' "$t" "$(stat number_of_executed_units)" \
        "$(cat "$out/logs/$t.seconds")" "${cov:-?}" "${ft:-?}" \
        "$(find "$out/corpus/$t" -type f | wc -l)" "$result"
    if [ $result = FAILED ]; then
        echo "---- $log (last lines)"
        tail -n 40 "$log"
    fi
done

if [ $coverage -eq 1 ]; then
    cov=build/fuzz-coverage
    cmake -S . -B $cov -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DLSP_FUZZ=ON \
        -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" >/dev/null
    cmake --build $cov --target fuzz_targets -j"$jobs" >/dev/null
    # Every target over its corpus; the engine's objects are the same in each binary,
    # so the profiles add up per product file.
    objects=()
    rm -f "$cov"/*.profraw
    for t in "${targets[@]}"; do
        LLVM_PROFILE_FILE="$cov/$t.profraw" "$cov/tests/fuzz/fuzz_$t" -runs=0 \
            "$out/corpus/$t" "tests/fuzz/corpus/$t" >/dev/null 2>&1
        [ ${#objects[@]} -eq 0 ] && objects+=("$cov/tests/fuzz/fuzz_$t") ||
            objects+=(-object "$cov/tests/fuzz/fuzz_$t")
    done
    llvm-profdata-14 merge -o "$cov/all.profdata" "$cov"/*.profraw
    echo "coverage of the product sources by the corpora of these targets:"
    llvm-cov-14 report "${objects[@]}" -instr-profile="$cov/all.profdata" \
        host settings decode translate
fi
exit $failed
