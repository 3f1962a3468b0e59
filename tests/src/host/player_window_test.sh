#!/usr/bin/env bash
# The player as a user starts it, under a virtual X server (run through xvfb-run).
#   story:   `vyloria` plays the sample story compiled into it to its end and exits with 0; its
#            log has the start-up lines, no error and no toolkit assertion.
#   missing: `vyloria missing.vyp` shows the box captioned "Error", then the one captioned "Load"
#            (each answered here as a reader would, with Return), and exits with a failure.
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
  "$player" > out.txt 2>&1 &
  pid=$!
  poll 120 exited || fail "the player did not reach the story's end"
  wait "$pid"; status=$?; pid=
  [ "$status" -eq 0 ] || fail "exit status $status"
  for line in "Vyloria version: 0.8.8" "Loading compiled content" "Engine is running"; do
    grep -qx "$line" log.txt || fail "no line '$line' in the log"
  done
  grep -q '^\[Error\]' log.txt && fail "an error on a clean start"
  grep -q "assertion failed" log.txt && fail "toolkit assertion"
  echo "PASS: the sample story played to its end, exit 0, a clean log"
  ;;
missing)
  "$player" missing.vyp > out.txt 2>&1 &
  pid=$!
  answer_box Error
  answer_box Load
  poll 60 exited || fail "the player did not end after its boxes"
  wait "$pid"; status=$?; pid=
  [ "$status" -ne 0 ] || fail "exit status 0 for a missing archive"
  grep -qx "\[Error\] Unable to open missing.vyp" log.txt || fail "the log does not say why"
  echo "PASS: both boxes shown and answered, exit status $status"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
exit 0
