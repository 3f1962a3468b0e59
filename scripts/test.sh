#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer + UndefinedBehaviorSanitizer
# and runs them all with CTest (arguments go to that ctest), runs the sound stand-in's threads
# under ThreadSanitizer (a small build of its own), and checks that every C++ file is formatted
# by the committed .clang-format. Where clang can link libFuzzer, that one build is made with
# clang and also links the fuzz targets with libFuzzer, and each is fuzzed for
# VYL_FUZZ_SECONDS (default 30; 0 skips); elsewhere it is made with the default compiler and the
# fuzz targets only replay their seeds. Prints the build and test times at the end. Works as
# root or as a user who may sudo.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build-asan"
tsan_build="$top/build-tsan"
fuzz_seconds=${VYL_FUZZ_SECONDS:-30}

times=()
# step <label> <command...>: runs the command, notes how long it took, returns its status.
# (Commands run where `set -e` does not reach, so the functions below chain with &&.)
step() {
  local label=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  times+=("$(printf '%-20s %5d s' "$label:" $((SECONDS - start)))")
  return $status
}
report() {
  if [ ${#times[@]} -gt 0 ]; then printf '\n'; printf '%s\n' "${times[@]}"; fi
}
trap report EXIT

# Whether clang can link a libFuzzer target here.
can_fuzz() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe status=0
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || status=$?
  rm -rf "$probe"
  return $status
}

# The test builds keep line tables only (what the sanitizers' reports need for file and line)
# and link with lld where it is installed: on a two-core machine full debug information and the
# default linker cost about a third of the build.
debug_flags="-O1 -g1"
link_flags=()

# The tests and the fuzz targets share one build: the engine and the story are compiled once,
# instrumented for the fuzzer too where clang can fuzz (the tests link the instrumented
# libraries without the fuzzer's driver). No benchmarks: no test runs them. A compiler warning
# fails the build, so none creeps in unread.
sanitized_args=(-DVYL_SANITIZE=ON -DVYL_BUILD_BENCH=OFF -DVYL_WERROR=ON)
cc=cc
cxx=c++
fuzz=false

# What the machine offers once setup has run: lld, and clang with libFuzzer.
choose_tools() {
  if command -v ld.lld >/dev/null 2>&1; then
    link_flags=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
  fi
  if can_fuzz; then
    cc=clang
    cxx=clang++
    if [ "$fuzz_seconds" -gt 0 ]; then
      fuzz=true
      sanitized_args+=(-DVYL_FUZZ=ON -DVYL_FUZZ_SECONDS="$fuzz_seconds")
    fi
  fi
  $fuzz && return 0
  sanitized_args+=(-DVYL_FUZZ=OFF)
  echo "test.sh: no fuzzing here (no clang with libFuzzer, or VYL_FUZZ_SECONDS=0); the fuzz targets only replay their seeds" >&2
}

# A build folder made by the other compiler starts again (CMake cannot switch compilers in place).
forget_other_compiler() {
  local cached
  cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null) || true
  if [ -n "$cached" ] && [ "$(basename "$cached")" != "$cxx" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
}

build_sanitized() {
  forget_other_compiler
  CC=$cc CXX=$cxx cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" "${link_flags[@]}" "${sanitized_args[@]}" &&
    cmake --build "$build"
}

# Only the stand-in and the floors under it: a few dozen files.
build_tsan() {
  cmake -S "$top" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" \
    "${link_flags[@]}" -DVYL_TSAN=ON -DVYL_BUILD_BENCH=OFF -DVYL_WERROR=ON &&
    cmake --build "$tsan_build" --target test_fmod_tsan
}

# Every C++ file of the tree (tracked or new, not ignored) must read as clang-format writes it
# with the committed .clang-format; each file that does not is named.
check_format() {
  command -v clang-format >/dev/null 2>&1 || { echo "test.sh: clang-format is missing" >&2; return 1; }
  local unformatted
  unformatted=$(cd "$top" && git ls-files -z --cached --others --exclude-standard '*.h' '*.cpp' |
    xargs -0 -r -P "$(nproc)" -n 50 clang-format --dry-run --Werror 2>&1 |
    grep ': error: code should be clang-formatted' | cut -d: -f1 | sort -u) || true
  [ -z "$unformatted" ] && return 0
  printf 'test.sh: not formatted as .clang-format asks (run clang-format -i on it): %s\n' $unformatted >&2
  return 1
}

# Everything but the fuzzing itself (the seeds' replays are tests like the others).
run_tests() (
  cd "$build" && ctest --output-on-failure -j "$(nproc)" -LE '^fuzz$' "$@"
)

# The tests where the window's thread, the feeder and the audio thread meet most.
run_tsan() (
  cd "$tsan_build" &&
    SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 suppressions=$top/tests/tsan.supp" \
      tests/test_fmod_tsan --gtest_filter='FmodTest.*:FmodMixTest.*:StreamTest.ALong*:StreamTest.Playbacks*:MidiStreamTest.*'
)

# Each fuzz target runs on a core of its own.
run_fuzzers() (
  cd "$build" && ctest --output-on-failure -j "$(nproc)" -L '^fuzz$'
)

step setup "$top/scripts/setup.sh" --tests
choose_tools
step "build (sanitizers)" build_sanitized
step "build (threads)" build_tsan

status=0
step format check_format || status=$?
step tests run_tests "$@" || status=$?
step "threads (tsan)" run_tsan || status=$?
if $fuzz; then
  step fuzzing run_fuzzers || status=$?
fi
exit $status
