#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (the package
# tests need file, appstream, lintian, man-db and groff-base), then configures
# and builds (incrementally on later runs) into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake qtbase5-dev libqt5websockets5-dev wsjtx
          desktop-file-utils xvfb pkg-config libsoxr-dev libfftw3-dev qtkeychain-qt5-dev
          file appstream lintian man-db groff-base)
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

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
