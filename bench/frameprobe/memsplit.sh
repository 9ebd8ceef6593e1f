#!/usr/bin/env bash
# Runs the game in a virtual X display like measure.sh and, after SECONDS, prints where its
# resident memory lies, by mapping: the graphics driver's libraries, the program, the other
# shared libraries (the largest by name), the heap, and the anonymous mappings (the largest
# one by one: the world's tile stores and the driver's large blocks are among them).
# Usage: memsplit.sh BUILD_DIR [SECONDS] [SCREEN]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-12}
screen=${3:-1024x768}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/Krumbolt"
printf '<>\n\t<\\>\n<Config>\n\t<Display>\n\t\t<Resolution> "%s" "%s" <\\Resolution>\n\t\t<Fullscreen> "1" <\\Fullscreen>\n\t<\\Display>\n\t<ANWENDUNG>\n\t\t<INTRO> "0" <\\INTRO>\n\t<\\ANWENDUNG>\n<\\Config>\n' \
  "${screen%x*}" "${screen#*x}" | iconv -f UTF-8 -t UTF-16 > "$work/data/Krumbolt/config.cfg"
cd "$build"
XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 ${screen}x24" ./krumbolt >/dev/null 2>&1 &
runner=$!
pid=
for _ in $(seq 1 300); do
  pid=$(pgrep -n -P "$runner" -x krumbolt || true)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "the game did not start" >&2; exit 1; }
sleep "$seconds"
cp "/proc/$pid/smaps" "$work/smaps"
kill -TERM "$pid"
wait "$runner" || true
python3 "$here/smapsplit.py" "$work/smaps"
