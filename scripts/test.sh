#!/usr/bin/env bash
# Builds both presets and runs every test: the native engine tests and, under Wine,
# the test host driving Larkspindle.dll; the native tests again under ASan+UBSan and
# under valgrind, the static analysis, and a short fuzzing run of every target (64 and
# 32 bits). JOBS=N limits the parallel work (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
bash scripts/setup.sh test

cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

# Every native unit test program under valgrind: any memory error or leak fails it.
leaks=definite,indirect,possible
for folder in decode settings translate; do
    valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=$leaks \
        --errors-for-leak-kinds=$leaks "build/native/tests/$folder/${folder}_tests" --gtest_brief=1
done

bash scripts/lint.sh
# Every fuzz target for 30 s, built for 64 and for 32 bits like the DLL: both at once on
# every core (timed runs: one wave of them ends sooner than two), or with JOBS set one
# after the other, each within the N jobs.
mkdir -p build
if [ -n "${JOBS:-}" ]; then
    bash scripts/fuzz.sh -p fuzz32 -t 30 >build/fuzz32-short.log 2>&1 && status=0 || status=$?
    bash scripts/fuzz.sh -t 30
else
    bash scripts/fuzz.sh -p fuzz32 -t 30 >build/fuzz32-short.log 2>&1 &
    fuzz32=$!
    bash scripts/fuzz.sh -t 30
    wait $fuzz32 && status=0 || status=$?
fi
cat build/fuzz32-short.log
[ $status -eq 0 ]

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$jobs"
ctest --preset win32 -j"$jobs"
