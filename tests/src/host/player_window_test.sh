#!/usr/bin/env bash
# The player as a user starts it, under a virtual X server (run through xvfb-run): it opens its
# window with the client size of "Config.xml", the window shows the clear colour (opaque black:
# nothing is loaded), F12 quits, and the program exits with 0 and logs no toolkit assertion.
# Usage: player_window_test.sh <path of vyloria>
set -uo pipefail

player=${1:?player executable}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
printf '<?xml version="1.0"?>\n<Config Resolution="320,200" VSync="false"/>\n' > Config.xml

fail() {
  echo "FAIL: $*"
  echo "--- log.txt"; cat log.txt 2>/dev/null
  echo "--- output"; cat out.txt 2>/dev/null
  exit 1
}

# Polls `$@` every 0.2 s for up to `limit` seconds (generous: a slow two-core machine).
poll() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}

"$player" > out.txt 2>&1 &
pid=$!

# A player that died while starting fails at once, with its output, instead of after the wait.
find_window() {
  kill -0 "$pid" 2>/dev/null || fail "the player exited while starting"
  wid=$(xdotool search --onlyvisible --name '^Vyloria$' 2>/dev/null | head -1)
  [ -n "$wid" ]
}
poll 60 find_window || fail "no window appeared"
poll 60 grep -q "Engine is running" log.txt || fail "the engine did not start"

# The canvas is the one child window of the frame that has the configured size.
canvas_size() {
  xwininfo -tree -id "$wid" | grep -Eq ' 320x200\+'
}
poll 30 canvas_size || fail "no 320x200 client area: $(xwininfo -tree -id "$wid")"

# The frame shows the clear colour: every sampled pixel of the client area is opaque black.
# The client area lies below the menu bar, whose height the frame's size tells.
frame_height=$(xwininfo -id "$wid" | awk '/Height:/ {print $2}')
top=$((frame_height - 200))
shows_clear_colour() {
  import -window "$wid" -crop "320x200+0+$top" +repage -format '%[fx:maxima.r*255] %[fx:maxima.g*255] %[fx:maxima.b*255]' info: 2>/dev/null \
    | grep -q '^0 0 0$'
}
poll 30 shows_clear_colour || fail "the client area is not the clear colour"

# F12 is the Quit command of the Game menu.
xdotool mousemove --window "$wid" 160 $((top + 100)) click 1
xdotool windowfocus "$wid" 2>/dev/null
xdotool key F12
poll 60 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "assertion failed" log.txt && fail "toolkit assertion"
echo "PASS: window opened at 320x200, showed the clear colour and quit cleanly"
exit 0
