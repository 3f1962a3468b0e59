#!/usr/bin/env bash
# The player as a user starts it, under a virtual X server (run through xvfb-run).
#   story:   `vyloria` plays the sample story compiled into it: "Start" closes its title screen;
#            a click, once its dialogue box is at rest, changes what the box shows; clicked on to
#            its end (through its choice menu, whose first button the clicks hit, and its "Text
#            entry" question answered with Return), it exits with 0; the disk audio driver
#            recorded its music; its log has the start-up lines, no error (but for actions it
#            says it cannot run yet) and no toolkit assertion.
#   missing: `vyloria missing.vyp` shows the box captioned "Error", then the one captioned "Load"
#            (each answered here as a reader would, with Return), and exits with a failure (1).
# Usage: player_window_test.sh <path of vyloria> story|missing
set -uo pipefail

player=${1:?player executable}
mode=${2:?story or missing}
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
printf '<?xml version="1.0"?>\n<Config Resolution="320,200" VSync="true"/>\n' > Config.xml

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

exited() { ! kill -0 "$pid" 2>/dev/null; }

# Answers the message box with this caption: focus, then Return on its OK button.
answer_box() {
  local caption=$1 box=
  find_box() {
    box=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -1)
    [ -n "$box" ]
  }
  poll 60 find_box || fail "no box captioned '$caption'"
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key --window "$box" Return
  poll 30 bash -c "! xdotool search --onlyvisible --name '^$caption\$' >/dev/null 2>&1" ||
    fail "the box captioned '$caption' did not close"
}

case "$mode" in
story)
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$player" > out.txt 2>&1 &
  pid=$!
  win=
  find_window() {
    win=$(xdotool search --onlyvisible --name "^The Lantern on the Hill\$" 2>/dev/null | head -1)
    [ -n "$win" ]
  }
  poll 120 find_window || fail "no window titled after the sample story"
  # Clicks inside the dialogue box (away from the page's hotspots and buttons).
  click() { xdotool mousemove --window "$win" 400 520 click 1 2>/dev/null; }
  # Clicks where the choice menu's first button stands (the menu bar is 25 pixels high); elsewhere
  # it only passes a paragraph.
  choose() { xdotool mousemove --window "$win" 400 292 click 1 2>/dev/null; }
  # The dialogue box of the 800 x 600 stage, as the window shows it.
  box() { import -window "$win" -crop 760x140+20+446 +repage "$1" 2>/dev/null; }
  # The box at rest: two looks half a second apart agree (no paragraph is being typed).
  settled() {
    box a.png && sleep 0.5 && box b.png &&
      [ "$(compare -metric AE a.png b.png null: 2>&1)" = "0" ]
  }
  # The title screen's "Start" button at rest: two looks half a second apart agree.
  start_settled() {
    import -window "$win" -crop 220x48+290+264 +repage s1.png 2>/dev/null && sleep 0.5 &&
      import -window "$win" -crop 220x48+290+264 +repage s2.png 2>/dev/null &&
      [ "$(compare -metric AE s1.png s2.png null: 2>&1)" = "0" ]
  }
  # The title screen opens over the first page once the engine runs, and zooms in (longer on
  # a loaded machine).
  poll 120 grep -qx "Engine is running" log.txt || fail "the engine never ran"
  sleep 2
  poll 60 start_settled || fail "the title screen never came to rest"
  xdotool mousemove --window "$win" 400 313 click 1 2>/dev/null # "Start", under the menu bar
  sleep 1
  click # a click on the first paragraph as it is typed
  sleep 1
  poll 60 settled || fail "the dialogue box never came to rest"
  # The box after a click differs from the box at rest (a loaded machine may take a while to
  # draw the next frame).
  box_changed() {
    box c.png && [ "$(compare -metric AE b.png c.png null: 2>&1)" != "0" ]
  }
  click
  poll 10 box_changed || fail "a click left the dialogue box as it was"
  # Read on to the end, a click at a time; the story's question for a name is answered with
  # Return, which takes the name it proposes.
  clicks=0
  asked=0
  until exited; do
    [ "$clicks" -ge 600 ] && fail "the player did not reach the story's end"
    entry=$(xdotool search --onlyvisible --name "^Text entry\$" 2>/dev/null | head -1)
    if [ -n "$entry" ]; then
      xdotool windowfocus --sync "$entry" 2>/dev/null
      xdotool key --window "$entry" Return
      asked=$((asked + 1))
      sleep 0.5
      continue
    fi
    if [ $((clicks % 2)) -eq 0 ]; then click; else choose; fi
    clicks=$((clicks + 1))
    sleep 0.2
  done
  [ "$asked" -ge 1 ] || fail "the story never asked for the reader's name"
  wait "$pid"; status=$?; pid=
  [ "$status" -eq 0 ] || fail "exit status $status"
  for line in "Vyloria version: 0.8.8" "Loading compiled content" "Engine is running"; do
    grep -qx "$line" log.txt || fail "no line '$line' in the log"
  done
  # Actions the player cannot run yet say so as errors; any other error fails.
  grep '^\[Error\]' log.txt | grep -v "This action cannot run in this version of the player yet" &&
    fail "an error on a clean start"
  grep -q "assertion failed" log.txt && fail "toolkit assertion"
  # The music was mixed: the disk driver's file holds sound, not only silence.
  [ -s audio.raw ] || fail "the disk audio driver recorded nothing"
  [ "$(tr -d '\000' < audio.raw | head -c 4096 | wc -c)" -gt 0 ] || fail "only silence was recorded"
  echo "PASS: the sample story spoke, changed its dialogue box on a click, asked for a name, took a route at its menu, played its music and reached its end, exit 0"
  ;;
missing)
  "$player" missing.vyp > out.txt 2>&1 &
  pid=$!
  answer_box Error
  answer_box Load
  poll 60 exited || fail "the player did not end after its boxes"
  wait "$pid"; status=$?; pid=
  # A failure, as a program says it: 1 (a failed start is not a status of its own).
  [ "$status" -eq 1 ] || fail "exit status $status for a missing archive, not 1"
  grep -qx "\[Error\] Unable to open missing.vyp" log.txt || fail "the log does not say why"
  echo "PASS: both boxes shown and answered, exit status $status"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
exit 0
