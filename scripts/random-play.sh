#!/usr/bin/env bash
# Plays a program with seeded random input for SECONDS (default 300) and
# stops at the first crash, sanitizer report, uncaught exception, hang or
# failed exit.
#   scripts/random-play.sh [SECONDS] [SEED] [PROGRAM]
# PROGRAM is vls (the default: the engine on the demo), skin_control_gallery
# or vlslaunch (on an installed game). Without SEED a random one is drawn and
# printed.
#
# The build: with VLS_BUILD_DIR set, that build is used as it stands: nothing
# is configured, built or written in it, and it must hold bin/random_play and
# the program already. Without it the script keeps a sanitizer build of its
# own in build-random-play/ (VLS_CMAKE_ARGS, by default -DVLS_SANITIZE=ON,
# configures it) and builds what it needs there.
#
# The played script is kept in $VLS_PLAY_DIR (default: random-play/ in the
# checkout) as random-play-<program>-<seed>.txt; replay one with
#   <build>/bin/random_play --program <build>/bin/PROGRAM --replay FILE
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
seed=${2:-}
program=${3:-vls}
source_dir=$(pwd)

if [[ -n "${VLS_BUILD_DIR:-}" ]]; then
  build=$VLS_BUILD_DIR
  for needed in bin/random_play "bin/$program"; do
    if [[ ! -x "$build/$needed" ]]; then
      echo "random-play: $build/$needed is missing; build it first (the given build is not written to)" >&2
      exit 2
    fi
  done
  if [[ "$program" == vls && ! -d "$build/demo" ]]; then
    echo "random-play: $build/demo is missing; build the demo target first" >&2
    exit 2
  fi
else
  build=build-random-play
  if [[ ! -f "$build/build.ninja" || -n "${VLS_CMAKE_ARGS+set}" ]]; then
    VLS_BUILD_DIR="$build" VLS_CMAKE_ARGS="${VLS_CMAKE_ARGS--DVLS_SANITIZE=ON}" scripts/configure.sh --target help >/dev/null
  fi
  targets=(random_play "$program")
  [[ "$program" == vls ]] && targets+=(demo)
  cmake --build "$build" -j "${VLS_JOBS:-$(nproc)}" --target "${targets[@]}"
fi

root=$(cd "$build" && pwd)
out=${VLS_PLAY_DIR:-$source_dir/random-play}
mkdir -p "$out"
seed_args=()
[[ -n "$seed" ]] && seed_args=(--seed "$seed")
cd "$out"
# The programs keep a few objects for the whole run on purpose; the tests'
# list of them keeps the leak check about real leaks.
export LSAN_OPTIONS="suppressions=$source_dir/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec "$root/bin/random_play" --program "$root/bin/$program" --seconds "$seconds" "${seed_args[@]}"
