#!/usr/bin/env bash
# Installs what is missing, builds the player with its tools (the scene renderer and the
# archive packer, in build/tools/) and plays the sample story compiled into it (or the archive
# given: scripts/play.sh story.vyp). Works as root or as a user who may sudo.
# The player runs in build/, where it keeps Config.xml, log.txt and Save/.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"

cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" --target vyloria vyl_render_scene vyl_pack

arguments=()
for argument in "$@"; do
  if [ -e "$argument" ]; then arguments+=("$(realpath "$argument")"); else arguments+=("$argument"); fi
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display to open the player's window on; the player is $top/build/src/vyloria" >&2
  exit 1
fi
cd "$top/build"
exec "$top/build/src/vyloria" "${arguments[@]}"
