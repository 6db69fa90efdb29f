#!/usr/bin/env bash
# Builds TORV Farlisten with Qt 5 in ./build and with Qt 6 in ./build-qt6 and
# runs every test of each under CTest; fails when either build or test does.
set -euo pipefail
cd "$(dirname "$0")"
failed=0
scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" || failed=1
scripts/setup.sh --qt6
ctest --test-dir build-qt6 --output-on-failure -j"$(nproc)" || failed=1
exit "$failed"
