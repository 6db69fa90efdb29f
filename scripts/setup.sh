#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (the package
# tests need file, appstream, lintian, man-db and groff-base), then configures
# and builds (incrementally on later runs) into ./build with Qt 5, or with
# "--qt6" into ./build-qt6 with Qt 6.
set -euo pipefail
cd "$(dirname "$0")/.."

qt=5
build=build
if [ "${1:-}" = "--qt6" ]; then
    qt=6
    build=build-qt6
fi

packages=(build-essential cmake wsjtx desktop-file-utils xvfb pkg-config libsoxr-dev libfftw3-dev
          file appstream lintian man-db groff-base)
if [ "$qt" = 6 ]; then
    packages+=(qt6-base-dev qt6-websockets-dev qtkeychain-qt6-dev qt6-qpa-plugins)
else
    packages+=(qtbase5-dev libqt5websockets5-dev qtkeychain-qt5-dev)
fi
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
        || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ -f "$build/CMakeCache.txt" ] \
    || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARLISTEN_QT_MAJOR="$qt"
cmake --build "$build" -j"$(nproc)"
