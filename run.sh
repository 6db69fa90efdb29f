#!/usr/bin/env bash
# Builds TORV Farlisten if needed and starts it. "./run.sh --demo" starts it
# offline instead, against a simulated KiwiSDR, with folders of its own.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
if [ "${1:-}" = "--demo" ]; then
    exec scripts/demo.sh
fi
exec build/torv-farlisten "$@"
