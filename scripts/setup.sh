#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quiet; runs as root or via sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  juce-modules-source
  libyaml-cpp-dev libflatbuffers-dev flatbuffers-compiler libboost-dev
  libfftw3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev
  libxrender-dev libgl-dev libflac-dev libvorbis-dev libgtk-3-dev
  lv2-dev lilv-utils serdi
  libmysofa-dev libmysofa1 libsoxr-dev libsndfile1-dev libnetcdf-dev
  libzita-convolver-dev libcairo2-dev poppler-utils
  espeak-ng sox liblo-tools
  xvfb xdotool imagemagick
  fonts-lato
  clang libclang-rt-14-dev
  qemu-user
  python3 librsvg2-bin libxml2-utils
  ardour
)

# npm fetches the pinned open-licence fonts that Debian lacks (see cmake/VeskaFonts.cmake). A
# machine may already have Node.js with npm from elsewhere; Debian's packages are only added when
# the command is missing.
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing ${#missing[@]} packages: ${missing[*]}"
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
