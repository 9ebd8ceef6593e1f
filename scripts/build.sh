#!/usr/bin/env bash
# Configures and builds into build/ (or $KRUMBOLT_BUILD_DIR): the given targets, or everything.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KRUMBOLT_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # KRUMBOLT_CMAKE_ARGS: further options for a first configure (the sanitizer builds).
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KRUMBOLT_CMAKE_ARGS:-}
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$BUILD_DIR" "${targets[@]}"
