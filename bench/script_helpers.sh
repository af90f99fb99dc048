# Helpers of the measuring scripts of bench/ (sourced, not run).

# own_shm SCRIPT ARGS...: as root, runs the script again with a /dev/shm of
# its own (a mount namespace), once. libjack keys a client's socket by the
# client's name in /dev/shm for any server, so a client named "KuvoCubeSE"
# that another run on this machine opens at the same time would take the
# measured one's away. Elsewhere it does nothing.
own_shm() {
  if [ "$(id -u)" -eq 0 ] && [ -z "${KCUBE_BENCH_OWN_SHM:-}" ] && unshare --mount true 2>/dev/null; then
    exec env KCUBE_BENCH_OWN_SHM=1 unshare --mount sh -c \
      'mount -t tmpfs tmpfs /dev/shm || echo "warning: /dev/shm is shared with the rest of the machine" >&2; exec "$0" "$@"' \
      "$@"
  fi
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# ended PID: true when the process is gone or only waits to be reaped.
ended() {
  ! kill -0 "$1" 2>/dev/null || [ "$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" = Z ]
}

# stop_all PID...: ends each process given (empty ones are skipped), one
# after the other: TERM, and KILL when it has not ended 10 s later (a
# program that asks something at its quit).
stop_all() {
  for p in "$@"; do
    [ -n "$p" ] || continue
    kill "$p" 2>/dev/null || true
    wait_for 10 ended "$p" || kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}

# start_jack LOG PROBE: starts a dummy JACK server (no sound card) under the
# name in $JACK_DEFAULT_SERVER, its output to LOG, sets jack_pid and waits
# until the server answers PROBE (the build's kcube-jack-probe); false, with
# the log on standard error, when it does not. Every benchmark on JACK runs
# on the same kind of server: 48 kHz, 256 frames a period, its clients run
# in step with its cycle (--sync, as a server driving a sound card runs
# them), real-time where the machine allows it, else not; jack_kind says
# which, for the benchmark's heading.
start_jack() {
  jack_kind="in step, real-time"
  JACK_NO_AUDIO_RESERVATION=1 jackd -R -S -t 5000 -d dummy -r 48000 -p 256 >"$1" 2>&1 &
  jack_pid=$!
  "$2" 10 2>/dev/null && return 0
  stop_all "$jack_pid"
  jack_kind="in step, not real-time (the machine refused it)"
  JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -S -t 5000 -d dummy -r 48000 -p 256 >"$1" 2>&1 &
  jack_pid=$!
  "$2" 10 2>/dev/null || { cat "$1" >&2; return 1; }
}

# start_display LOG: starts a virtual display (Xvfb) on a display number that
# no other X server holds (Xvfb picks it and says which once it takes
# connections), sets x_pid and DISPLAY; false, with the log on standard
# error, when it does not come up.
start_display() {
  local number
  number=$(mktemp)
  # -noreset: an X server that starts over when its last client leaves (a
  # look with xdotool) drops a client connecting meanwhile.
  Xvfb -displayfd 3 -noreset -screen 0 1400x1000x24 -nolisten tcp 3>"$number" >"$1" 2>&1 &
  x_pid=$!
  if ! wait_for 10 test -s "$number"; then
    rm -f "$number"
    cat "$1" >&2
    return 1
  fi
  DISPLAY=":$(head -n 1 "$number")"
  export DISPLAY
  rm -f "$number"
}

# The scheduler's account of a process: every nanosecond its threads ran
# (the clock ticks of /proc/PID/stat are samples, and a thread that wakes for
# a few microseconds every JACK period mostly falls between them).
has_scheduler_account() { [ -r /proc/self/sched ]; }

# account PID: "RUN_MS WAKEUPS MAIN_RUN_MS MAIN_WAKEUPS": the run time (ms)
# and voluntary switches (its wakeups) of all of a process's threads, then
# of its main thread alone.
account() {
  {
    cat /proc/"$1"/task/*/sched 2>/dev/null | awk '/^se.sum_exec_runtime/ {ms += $3} /^nr_voluntary_switches/ {w += $3} END {printf "%.3f %d ", ms, w}'
    awk '/^se.sum_exec_runtime/ {ms = $3} /^nr_voluntary_switches/ {w = $3} END {printf "%.3f %d\n", ms, w}' /proc/"$1"/sched 2>/dev/null
  }
}

# measure SECONDS PID JACKD_PID: over SECONDS, "CPU% WAKES/S MAIN% MAIN_WAKES/S
# JACKD%": the CPU of all of PID's threads as a share of one core, their
# wakeups a second, the same of its main thread, and the JACK server's CPU.
measure() {
  local a b ja jb t0 t1
  a=$(account "$2"); ja=$(account "$3"); t0=$(date +%s.%N)
  sleep "$1"
  b=$(account "$2"); jb=$(account "$3"); t1=$(date +%s.%N)
  awk -v a="$a" -v b="$b" -v ja="$ja" -v jb="$jb" -v t0="$t0" -v t1="$t1" 'BEGIN {
    split(a, x); split(b, y); split(ja, jx); split(jb, jy); s = t1 - t0
    printf "%.3f %.1f %.3f %.1f %.3f\n", (y[1] - x[1]) / 10 / s, (y[2] - x[2]) / s, (y[3] - x[3]) / 10 / s,
      (y[4] - x[4]) / s, (jy[1] - jx[1]) / 10 / s
  }'
}

# median: the median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{v[NR] = $1} END {if (NR == 0) exit; if (NR % 2) printf "%.3f\n", v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# window_geometry TITLE_PATTERN: "WIDTHxHEIGHT+X+Y" of the first window whose
# title matches (xdotool), as kcube-repaint-floor takes it.
window_geometry() {
  local id
  id=$(xdotool search --name "$1" 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  xdotool getwindowgeometry --shell "$id" | awk -F= '{v[$1] = $2} END {printf "%sx%s+%s+%s\n", v["WIDTH"], v["HEIGHT"], v["X"], v["Y"]}'
}
