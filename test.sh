#!/usr/bin/env bash
# Builds TORV Farlisten and runs every test under CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
