#!/usr/bin/env bash
# Renders docs/screenshot.png (the main window with real jt9 decodes) and
# docs/band-activity.png (the Band Activity window over the same band), drawn
# under Xvfb so they show the desktop style rather than the test platform's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/tools/decode-screenshot docs/screenshot.png
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/tools/band-activity-screenshot docs/band-activity.png
echo "Wrote docs/screenshot.png and docs/band-activity.png"
