#!/usr/bin/env bash
# Installs what is missing, builds the game and its data (not the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps.sh
scripts/build.sh game
cd "${KRUMBOLT_BUILD_DIR:-build}"
exec ./krumbolt "$@"
