#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the data builder and the artwork script
# (resources/art/make-png.sh: fonts-lato, librsvg2-bin, python3, python3-fonttools) need.
# With --list it only prints the package names (one list for setup.sh and CI).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git ca-certificates
  juce-modules-source libboost-dev libfftw3-dev libmysofa-dev libmysofa1
  libgtest-dev libgmock-dev libbenchmark-dev libzita-convolver-dev libsndfile1-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev libcurl4-openssl-dev
  xvfb xauth util-linux clang libclang-rt-14-dev
  fonts-lato librsvg2-bin python3 python3-fonttools
)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
