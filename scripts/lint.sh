#!/usr/bin/env bash
# Static analysis of the product sources: clang-tidy with the repository's .clang-tidy
# (portable files through the native compile database, Windows-only files through the
# win32 one with clang's mingw target), then cppcheck. Any finding fails the run.
# JOBS=N runs N clang-tidy processes at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
bash scripts/setup.sh lint
cmake --preset native >/dev/null
cmake --preset win32 >/dev/null

mapfile -t sources < <(git ls-files -co --exclude-standard 'host/*.cpp' 'settings/*.cpp' \
    'decode/*.cpp' 'translate/*.cpp' 'ui/*.cpp' | sort -u)
in_database() { grep -qF "\"file\": \"$PWD/$2\"" "build/$1/compile_commands.json"; }

# clang finds the mingw C headers by itself, not the C++ library of the cross g++.
win32_args="--extra-arg=--target=i686-w64-mingw32"
while read -r dir; do
    case $dir in */include/c++*) win32_args+=" --extra-arg=-isystem$dir" ;; esac
done < <(i686-w64-mingw32-g++-posix -std=c++20 -E -x c++ - -v </dev/null 2>&1)

runs=()
for f in "${sources[@]}"; do
    if in_database native "$f"; then
        runs+=("-p build/native $f")
    elif in_database win32 "$f"; then
        runs+=("-p build/win32 $win32_args $f")
    else
        echo "lint: $f is in no build" >&2
        exit 1
    fi
done
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -L 1 clang-tidy --quiet 2> >(grep -v \
    -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
    -e '^Use -header-filter=' >&2)
echo "clang-tidy: ${#sources[@]} files clean"

cppcheck --std=c++20 --language=c++ --enable=warning,style,performance,portability \
    --error-exitcode=1 --inline-suppr --quiet -I. --suppress=missingIncludeSystem \
    --suppressions-list=scripts/cppcheck-suppressions.txt "${sources[@]}"
echo "cppcheck: clean"

# Every C++ file of the repository as the repository's .clang-format lays it out.
git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "clang-format: followed"

# What each folder may include (docs/ARCHITECTURE.md).
allowed() {
    case $1 in
        decode) echo "decode" ;;
        settings) echo "settings resources" ;;
        translate) echo "decode settings host resources translate" ;;
        host | ui) echo "host settings resources" ;;
    esac
}
broken=0
for dir in decode settings translate host ui; do
    while IFS=: read -r file folder; do
        case " $(allowed "$dir") $dir " in
            *" $folder "*) ;;
            *) echo "lint: $file includes $folder/, which $dir/ may not" >&2; broken=1 ;;
        esac
    done < <(grep -o '^#include "[a-z_]*/' "$dir"/*.h "$dir"/*.cpp 2>/dev/null |
        sed 's|:#include "\(.*\)/$|:\1|')
done
# The tests see what their folder's program links: tests/decode the engine alone,
# tests/settings the option table, tests/translate no dialog; the benchmarks no test
# folder but the shared helpers (a folder of tests/ is named with its parent).
allowed_in_tests() {
    case $1 in
        tests/decode) echo "decode tests/support" ;;
        tests/settings) echo "settings resources tests/support" ;;
        tests/translate) echo "decode settings host resources translate tests/support" ;;
    esac
}
for dir in tests/decode tests/settings tests/translate bench; do
    while IFS=: read -r file folder; do
        if [ "$dir" = bench ]; then
            case $folder in tests/support) continue ;; tests/*) ;; *) continue ;; esac
        else
            case " $(allowed_in_tests "$dir") " in *" $folder "*) continue ;; esac
        fi
        echo "lint: $file includes $folder/, which $dir/ may not" >&2
        broken=1
    done < <(grep -o '^#include "[a-z_]*/[a-z_]*/\?' "$dir"/*.h "$dir"/*.cpp 2>/dev/null |
        sed -e 's|:#include "\(tests/[a-z_]*\)/$|:\1|' -e 's|:#include "\([a-z_]*\)/.*|:\1|')
done
[ $broken -eq 0 ]
echo "include rules: kept"

# The option table is read at the door: in translate/ only by the entry, which builds each
# translation's switches once (translate/entry.cpp); everything below it gets plain values.
while read -r file; do
    echo "lint: $file reads the option table; only translate/entry.cpp may" >&2
    broken=1
done < <(grep -lE '#include "settings/options\.h"|\b(OptionOn|OptionTable)\b' \
    translate/*.h translate/*.cpp | grep -vx translate/entry.cpp)
[ $broken -eq 0 ]
echo "option table: read at the door"

# The table of exports in host/exports.h names the file that defines each of the nine.
exports=0
while read -r name file; do
    grep -q "EMS_CALL $name(" "$file" ||
        { echo "lint: $name is not defined in $file, as host/exports.h says" >&2; broken=1; }
    exports=$((exports + 1))
done < <(sed -n 's|^//   \(ems_[a-z_]*\) *\([a-z_0-9/]*\.cpp\).*|\1 \2|p' host/exports.h)
[ $exports -eq 9 ] || { echo "lint: host/exports.h lists $exports exports, not 9" >&2; broken=1; }
[ $broken -eq 0 ]
echo "exports table: kept"
# Every code name the developer docs write in backticks is one the tree has.
python3 scripts/check-doc-names.py
echo "doc names: in the tree"
bash scripts/render-architecture.sh --check
echo "architecture picture: fresh"
