#!/usr/bin/env bash
# Installs what the player needs and is missing on a Debian 12 machine; with --tests also what
# the tests need (clang for the fuzz targets, clang-format for the format check, a window manager
# for the full-screen window test, a comma-decimal locale). Packages already there are left
# alone, so a second run needs no root. Installing runs apt-get directly as root and through sudo
# otherwise. It also fetches Debian's source package of AngelScript, which the build compiles
# (cmake/AngelScript.cmake), into build-deps/ once: a second run needs no network either.
# Called by scripts/play.sh, scripts/test.sh and scripts/bench.sh.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git locales
  libwxgtk3.2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev libfontconfig-dev libstb-dev libpng-dev libtinyxml2-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils x11-apps xdotool imagemagick mesa-utils ffmpeg
  fonts-dejavu-core fonts-noto-cjk sound-theme-freedesktop
  curl dpkg-dev xz-utils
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

# AngelScript's source: Debian's source package for bookworm (the version of its angelscript-dev),
# whose .dsc must have the SHA-256 pinned here. dpkg-source checks the tarballs against the .dsc's
# checksums and applies Debian's patches. (The .dsc's own signature needs Debian's developer
# keyring, which is not installed: dpkg-source's warning about it is shown only on a failure.)
angelscript_version=2.35.1+ds-3
angelscript_dsc_sha256=1a603f07edd246ce369b8b459cf0ebb92c56f179580a147431bb43e7fdffeeea
angelscript_pool=http://deb.debian.org/debian/pool/main/a/angelscript
angelscript_files=(angelscript_2.35.1+ds-3.dsc angelscript_2.35.1+ds.orig.tar.xz angelscript_2.35.1+ds-3.debian.tar.xz)
angelscript_dir="$top/build-deps/angelscript-$angelscript_version" # cmake/AngelScript.cmake looks there

fetch_angelscript() {
  local work file dsc=${angelscript_files[0]}
  mkdir -p "$top/build-deps"
  work=$(mktemp -d "$top/build-deps/.angelscript.XXXXXX")
  trap 'rm -rf "$work"; trap - RETURN' RETURN
  echo "setup.sh: fetching AngelScript's source package $angelscript_version from $angelscript_pool"
  for file in "${angelscript_files[@]}"; do
    if ! curl -fsS --retry 3 --connect-timeout 30 -o "$work/$file" "$angelscript_pool/$file"; then
      echo "setup.sh: could not fetch $angelscript_pool/$file" >&2
      return 1
    fi
  done
  if ! echo "$angelscript_dsc_sha256  $work/$dsc" | sha256sum --check --quiet --status; then
    echo "setup.sh: $dsc as fetched from $angelscript_pool does not have the SHA-256 pinned in" \
      "scripts/setup.sh ($angelscript_dsc_sha256); nothing was unpacked" >&2
    return 1
  fi
  if ! (cd "$work" && dpkg-source -x "$dsc" source >unpack.log 2>&1); then
    cat "$work/unpack.log" >&2
    echo "setup.sh: dpkg-source could not check or unpack $dsc (above); nothing was unpacked" >&2
    return 1
  fi
  rm -rf "$angelscript_dir"
  mv "$work/source" "$angelscript_dir"
}

if [ ! -f "$angelscript_dir/angelscript/source/as_compiler.cpp" ]; then
  fetch_angelscript
fi
