#!/usr/bin/env bash
# Builds both presets and runs every test: the native engine tests and, under Wine,
# the test host driving Larkspindle.dll; the native tests again under ASan+UBSan and
# under valgrind, the static analysis, and a short fuzzing run of every target (64 and
# 32 bits).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

# One valgrind run over every native unit test: any memory error or leak fails it.
leaks=definite,indirect,possible
valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=$leaks \
    --errors-for-leak-kinds=$leaks build/native/tests/unit/unit_tests --gtest_brief=1

bash scripts/lint.sh
# Every fuzz target for 30 s, built for 64 and, at the same time, for 32 bits like the DLL.
mkdir -p build
bash scripts/fuzz.sh -p fuzz32 -t 30 >build/fuzz32-short.log 2>&1 &
fuzz32=$!
bash scripts/fuzz.sh -t 30
wait $fuzz32 && status=0 || status=$?
cat build/fuzz32-short.log
[ $status -eq 0 ]

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$jobs"
ctest --preset win32 -j"$jobs"
