#!/usr/bin/env bash
# Builds Larkspindle.dll and runs it in the test host, printing what the mail client sees.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$(nproc)" >/dev/null
build/win32/wine-run.sh build/win32/bin/demo_host.exe "$@"
