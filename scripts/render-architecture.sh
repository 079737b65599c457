#!/usr/bin/env bash
# Renders docs/architecture.dot into docs/architecture.svg with Graphviz.
#   bash scripts/render-architecture.sh [--check]   --check: fail when the SVG is stale
set -euo pipefail
cd "$(dirname "$0")/.."
command -v dot >/dev/null || bash scripts/setup.sh lint
if [ "${1:-}" = --check ]; then
    if ! dot -Tsvg docs/architecture.dot | cmp -s - docs/architecture.svg; then
        echo "docs/architecture.svg is not docs/architecture.dot's picture:" \
            "run bash scripts/render-architecture.sh" >&2
        exit 1
    fi
    exit 0
fi
dot -Tsvg docs/architecture.dot -o docs/architecture.svg
echo docs/architecture.svg
