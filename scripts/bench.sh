#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in the release configuration (build-rel/) and
# runs every bench_* executable it built, printing each one's "bench <name>: ratio ..." line and
# at the end one line saying which met the target their line states. Each benchmark runs as
# VYL_BENCH_PARTS processes (5 unless set), one in each pass over them all, so that its rounds
# meet several processes and moments of the run; each process takes that share of the bench's
# time, and the last one's line gives the median over all their rounds. Arguments pick benchmarks
# by name (save, or bench_save); without any all run. The benchmarks draw offscreen through EGL;
# when there is no display they all run under a virtual X server (xvfb-run), since the start-up
# bench opens the player's window. Exits with 1 when a benchmark could not measure (its line
# then gives the reason); a missed target is reported, not a failure. Works as root or as a user
# who may sudo.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build-rel"
seconds=${VYL_BENCH_SECONDS:-600} # a benchmark that takes longer has hung
parts=${VYL_BENCH_PARTS:-5}
if ! [[ $parts =~ ^[1-9][0-9]*$ ]]; then
  echo "bench.sh: VYL_BENCH_PARTS must be a whole number of processes, 1 or more, not '$parts'" >&2
  exit 2
fi

# Runs the built benchmarks named (all without names), then prints the summary.
run_benches() {
  local wanted=("$@") benches=() bench name output status line ratio target
  local met=() missed=() failed=()
  for bench in "$build"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    name=${bench##*/bench_}
    if [ ${#wanted[@]} -gt 0 ] && ! printf '%s\n' "${wanted[@]}" | grep -qx -e "$name" -e "bench_$name"; then
      continue
    fi
    benches+=("$bench")
  done
  if [ ${#benches[@]} -eq 0 ]; then
    echo "bench.sh: no benchmark in $build/bench matches ${wanted[*]:-anything}" >&2
    return 1
  fi
  local part
  pool=$(mktemp -d) # where each benchmark's processes pool their rounds
  trap 'rm -rf "$pool"' EXIT
  for ((part = 1; part <= parts; part++)); do
    for bench in "${benches[@]}"; do
      name=${bench##*/bench_}
      [ -e "$pool/$name.failed" ] && continue
      status=0
      output=$(cd "$build" && SDL_AUDIODRIVER=dummy VYL_BENCH_PART="$part/$parts" VYL_BENCH_POOL="$pool/$name" \
        timeout "$seconds" "$bench" 2>&1) || status=$?
      line=$(printf '%s\n' "$output" | grep -m1 "^bench $name: ratio " || true)
      if [ $status -ne 0 ] || [ -z "$line" ]; then
        printf 'bench %s: no ratio (exit status %d): %s\n' "$name" "$status" \
          "$(printf '%s\n' "$output" | grep -v '^[[:space:]]*$' | tail -n 1)"
        failed+=("$name")
        touch "$pool/$name.failed"
        continue
      fi
      if [ "$part" -lt "$parts" ]; then continue; fi
      echo "$line"
      ratio=$(sed -n 's/^bench [^:]*: ratio \([0-9.]*\).*/\1/p' <<<"$line")
      target=$(sed -n 's/.*target ≤ \([0-9.]*\).*/\1/p' <<<"$line")
      if [ -z "$target" ]; then
        failed+=("$name (no target in its line)")
      elif awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }'; then
        met+=("$name")
      else
        missed+=("$name $ratio > $target")
      fi
    done
    if [ "$part" -lt "$parts" ]; then echo "bench.sh: pass $part of $parts over the benchmarks done"; fi
  done
  local summary="bench.sh: ${#met[@]} of ${#benches[@]} met their target"
  [ ${#met[@]} -gt 0 ] && summary+=" ($(join "${met[@]}"))"
  [ ${#missed[@]} -gt 0 ] && summary+="; missed: $(join "${missed[@]}")"
  [ ${#failed[@]} -gt 0 ] && summary+="; no ratio: $(join "${failed[@]}")"
  echo "$summary"
  [ ${#failed[@]} -eq 0 ]
}

# The arguments joined by ", ".
join() {
  local first=$1
  shift
  printf '%s' "$first" "${@/#/, }"
}

if [ "${1:-}" = "--built" ]; then
  shift
  run_benches "$@"
  exit
fi

"$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYL_BUILD_BENCH=ON -DVYL_BUILD_TESTS=OFF
cmake --build "$build" --target vyl_benches

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$BASH" "${BASH_SOURCE[0]}" --built "$@"
fi
run_benches "$@"
