#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for the player: installs every package the
# build, the tests and the benchmarks need, then configures and builds.
# Run as root (or through sudo) from anywhere inside the checkout.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git locales
  libwxgtk3.2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libsdl2-dev libsdl2-mixer-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev libfontconfig-dev libstb-dev angelscript-dev libtinyxml2-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils x11-apps xdotool imagemagick mesa-utils ffmpeg
  fonts-dejavu-core fonts-noto-cjk sound-theme-freedesktop
)

if [ "$(id -u)" = 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${packages[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${packages[@]}"
else
  echo "setup.sh: run as root to install packages" >&2
  exit 1
fi

# Number tests run under a comma-decimal locale as well.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" = 0 ]; then localedef -i de_DE -f UTF-8 de_DE.UTF-8; else sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8; fi
fi

cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build"
