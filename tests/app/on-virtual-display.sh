#!/usr/bin/env bash
# on-virtual-display.sh PROGRAM [ARGS...]: runs PROGRAM on the xcb platform on
# a virtual display of its own and ends the display after it. Xvfb picks a
# display number that no other server holds (-displayfd) and says which once
# it takes connections. Exits with PROGRAM's status, 1 when no display came up.
set -euo pipefail
tmp=$(mktemp -d)
x_pid=""
# Whether Xvfb runs on as this script's child: only then is $x_pid sure to be
# it (the id of a child that ended may be another process's), and only then
# is it signalled.
x_runs() {
  local job
  for job in $(jobs -rp); do [ "$job" != "$x_pid" ] || return 0; done
  return 1
}
end() {
  if [ -n "$x_pid" ]; then
    if x_runs; then kill "$x_pid" 2>/dev/null || true; fi
    wait "$x_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap end EXIT
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
x_pid=$!
for _ in $(seq 300); do
  [ -s "$tmp/display" ] && break
  x_runs || break
  sleep 0.1
done
[ -s "$tmp/display" ] || { echo "on-virtual-display: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$tmp/display")" QT_QPA_PLATFORM=xcb "$@"
