#!/usr/bin/env bash
# Installs what the player needs and is missing on a Debian 12 machine; with --tests also what
# the tests need (clang for the fuzz targets, clang-format for the format check, a window manager
# for the full-screen window test, a comma-decimal locale). Packages already there are left
# alone, so a second run needs no root. Installing runs apt-get directly as root and through sudo
# otherwise. It also gets Debian's source package of AngelScript through apt, which the build
# compiles (cmake/AngelScript.cmake), into build-deps/ once: a second run needs no network either.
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
  dpkg-dev patch xz-utils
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
# got by its name through apt from the package sources this machine is configured with, whose .dsc
# must have the SHA-256 pinned here. apt checks the files against the signed archive's index,
# dpkg-source checks the tarballs against the .dsc's checksums and applies Debian's patches. (The
# .dsc's own signature needs Debian's developer keyring, which is not installed: dpkg-source's
# warning about it is shown only on a failure.) The build applies the project's own patches on top
# (cmake/AngelScript.cmake).
angelscript_version=2.35.1+ds-3
angelscript_dsc_sha256=1a603f07edd246ce369b8b459cf0ebb92c56f179580a147431bb43e7fdffeeea
angelscript_dsc=angelscript_$angelscript_version.dsc
angelscript_dir="$top/build-deps/angelscript-$angelscript_version" # cmake/AngelScript.cmake looks there

# Writes into folder $1 a source list of apt's own forms: each of the machine's configured package
# sources (one-line files and deb822 stanzas alike) with its binary type turned into the source
# type, keeping its options (the key it is signed by among them). The machine's own lists are read,
# never changed.
write_source_lists() {
  local out=$1 list parts file
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  mkdir -p "$out"
  : >"$out/sources.list"
  for file in "$list" "$parts"*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$file" >>"$out/sources.list"
  done
  for file in "$parts"*.sources; do
    [ -f "$file" ] || continue
    sed 's/^\([Tt]ypes:\).*\<deb\>.*$/\1 deb-src/' "$file" >"$out/$(basename "$file")"
  done
}

fetch_angelscript() {
  local work apt_options
  mkdir -p "$top/build-deps"
  work=$(mktemp -d "$top/build-deps/.angelscript.XXXXXX")
  trap 'rm -rf "$work"; trap - RETURN' RETURN
  echo "setup.sh: getting AngelScript's source package $angelscript_version through apt"
  write_source_lists "$work/sources"
  mkdir -p "$work/lists/partial" "$work/cache"
  apt_options=(-o "Dir::Etc::SourceList=$work/sources/sources.list" -o "Dir::Etc::SourceParts=$work/sources"
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache")
  # A source without source packages (a third party's) fails its own index only: what counts is
  # whether the package can then be got.
  apt-get "${apt_options[@]}" update >"$work/apt.log" 2>&1 || true
  if ! (cd "$work" && apt-get "${apt_options[@]}" source --download-only "angelscript=$angelscript_version") \
    >>"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    echo "setup.sh: apt could not get the source package angelscript=$angelscript_version from this" \
      "machine's package sources (above); they must offer Debian bookworm's main component" >&2
    return 1
  fi
  if ! echo "$angelscript_dsc_sha256  $work/$angelscript_dsc" | sha256sum --check --quiet --status; then
    echo "setup.sh: $angelscript_dsc as apt got it does not have the SHA-256 pinned in" \
      "scripts/setup.sh ($angelscript_dsc_sha256); nothing was unpacked" >&2
    return 1
  fi
  if ! (cd "$work" && dpkg-source -x "$angelscript_dsc" source >unpack.log 2>&1); then
    cat "$work/unpack.log" >&2
    echo "setup.sh: dpkg-source could not check or unpack $angelscript_dsc (above); nothing was unpacked" >&2
    return 1
  fi
  rm -rf "$angelscript_dir"
  mv "$work/source" "$angelscript_dir"
}

if [ ! -f "$angelscript_dir/angelscript/source/as_compiler.cpp" ]; then
  fetch_angelscript
fi
