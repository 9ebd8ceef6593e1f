#!/usr/bin/env bash
# Runs one of the side-by-side measurements of ../shared/peer-bench (fps.py, headless.py, ...)
# with this folder's frame counter, which counts the game time of a main-loop pass as our
# frame timer does now: the pass's own length, up to 0.1 s (FC_PASS_CAP; 0.01 for builds
# from before long passes were cut into steps). Run from the project root:
#   bench/peerbench/run.sh fps.py 3 20
# with BUILD, CPUS2, CPU1 and WORK as the peer-bench README says.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
peer=${PEER_BENCH:-$here/../../../shared/peer-bench}
export WORK=${WORK:-${TMPDIR:-/tmp}/kbperf-work}
mkdir -p "$WORK"
# The peer-bench scripts build their counter only when theirs is newer than the one there.
gcc -O2 -shared -fPIC -o "$WORK/framecount.so" "$here/framecount.c" -ldl -lpthread
touch "$WORK/framecount.so"
script=$1
shift
# Our copies of the scripts that drive our game come first (gamerun.py reaches the battle by
# clicks); the rest are the shared ones.
if [ -f "$here/$script" ]; then exec python3 "$here/$script" "$@"; fi
exec python3 "$peer/$script" "$@"
