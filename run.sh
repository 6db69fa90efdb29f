#!/usr/bin/env bash
# Builds TORV Farlisten if needed and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
exec build/torv-farlisten "$@"
