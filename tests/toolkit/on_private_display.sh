#!/usr/bin/env bash
# Runs a command on an Xvfb display of its own (1280 x 1024), stopped afterwards.
set -euo pipefail
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number" 2>/dev/null &
server=$!
trap 'kill $server; wait $server 2>/dev/null || true; rm -f "$number"' EXIT
for _ in {1..200}; do
  [[ -s $number ]] && break
  sleep 0.05
done
export DISPLAY=:$(head -n 1 "$number")
# TAMBREL_TEST_MONITORS=2: two monitors side by side, 640 x 1024 each, which Qt sees as two screens.
if [[ ${TAMBREL_TEST_MONITORS:-1} == 2 ]]; then
  xrandr --setmonitor left 640/169x1024/271+0+0 screen >/dev/null
  xrandr --setmonitor right 640/169x1024/271+640+0 none >/dev/null
fi
"$@"
