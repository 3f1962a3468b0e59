#!/usr/bin/env bash
# Installs what the player needs and is missing on a Debian 12 machine; with --tests also what
# the tests need (clang for the fuzz targets, clang-format for the format check, a window manager
# for the full-screen window test, a comma-decimal locale). Packages already there are left
# alone, so a second run needs no root. Installing runs apt-get directly as root and through sudo
# otherwise. Called by scripts/play.sh and scripts/test.sh.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git locales
  libwxgtk3.2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev libfontconfig-dev libstb-dev libpng-dev angelscript-dev libtinyxml2-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils x11-apps xdotool imagemagick mesa-utils ffmpeg
  fonts-dejavu-core fonts-noto-cjk sound-theme-freedesktop
)
test_packages=(clang libclang-rt-14-dev clang-format lld evilwm)

with_tests=false
[ "${1:-}" = "--tests" ] && with_tests=true
$with_tests && packages+=("${test_packages[@]}")

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
  if [ "$(id -u)" = 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "setup.sh: '$*' needs root; run this as root or install sudo" >&2
    exit 1
  fi
}

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup.sh: installing ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Number tests run under a comma-decimal locale as well.
if $with_tests && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
