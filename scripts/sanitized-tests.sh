#!/usr/bin/env bash
# Builds the whole tree with the address and undefined-behaviour sanitizers
# into build-asan/ (or $VLS_ASAN_BUILD_DIR), the folder scripts/sanitized-plays.sh
# builds its programs in, and runs the whole test suite there with CTest: any
# sanitizer report, leak or crash fails the test it happens in. Extra arguments
# go to ctest (for example -R script). Without a display the suite runs under
# a virtual X server, as ./test.sh runs it. Not part of ./test.sh: on a first
# run the build takes as long as the plain one, and the suite runs several
# times slower than there.
set -euo pipefail
cd "$(dirname "$0")/.."
asan=${VLS_ASAN_BUILD_DIR:-build-asan}

VLS_BUILD_DIR="$asan" VLS_CMAKE_ARGS="-DVLS_SANITIZE=ON" scripts/configure.sh

cd "$asan"
ctest_args=(--output-on-failure -j "${VLS_JOBS:-$(nproc)}" "$@")
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest "${ctest_args[@]}"
else
  ctest "${ctest_args[@]}"
fi
