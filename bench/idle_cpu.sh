#!/usr/bin/env bash
# Idle CPU of the program on JACK: a dummy JACK server of its own, the unit
# emulator on it, the program started over JACK (it finds the emulator by name)
# and then left alone. Prints the CPU that the program and the JACK server used
# over the measuring time, each as a share of one core, and both together, and
# how often the program's threads woke up (each JACK client of the program
# wakes once every period).
#
# usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS]    (defaults: build, 30)
#
# The server is named after $JACK_DEFAULT_SERVER with "-idle" added, so a JACK
# server that tests use at the same time is not measured and not disturbed.
set -euo pipefail
source "$(dirname "$0")/script_helpers.sh"
build=${1:-build}
secs=${2:-30}
settle=5
prog=$build/KuvoCubeSE
sim=$build/tools/unitsim/kcube-unitsim
probe=$build/tools/jackprobe/kcube-jack-probe
for f in "$prog" "$sim" "$probe"; do
  [ -x "$f" ] || { echo "idle_cpu: $f not built" >&2; exit 2; }
done
command -v jackd >/dev/null || { echo "idle_cpu: no jackd" >&2; exit 2; }

tmp=$(mktemp -d)
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-default}-idle
export JACK_NO_START_SERVER=1 KCUBE_MIDI_API=jack QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$tmp/config

jack_pid="" sim_pid="" prog_pid=""
stop() {
  stop_all "$prog_pid" "$sim_pid" "$jack_pid"
  rm -rf "$tmp"
}
trap stop EXIT

start_jack "$tmp/jackd.log" "$probe" || { echo "idle_cpu: jackd did not start" >&2; exit 1; }

"$sim" --name "Kuvo Cube idle" --log "$tmp/sim.log" >"$tmp/sim.out" 2>"$tmp/sim.err" &
sim_pid=$!
wait_for 10 grep -q ready "$tmp/sim.out" || { echo "idle_cpu: emulator did not start" >&2; cat "$tmp/sim.err" >&2; exit 1; }

"$prog" >"$tmp/prog.log" 2>&1 &
prog_pid=$!
sleep "$settle"  # start-up, the port scan and the first exchange with the unit
kill -0 "$prog_pid" 2>/dev/null || { echo "idle_cpu: the program ended" >&2; cat "$tmp/prog.log" >&2; exit 1; }

# CPU time of a process in ms and the times its threads woke up, summed over
# its threads. The scheduler's own account (/proc/PID/task/*/sched) counts
# every nanosecond; the clock ticks of /proc/PID/stat are samples, and a thread
# that wakes for a few microseconds every JACK period mostly falls between
# them, so they are the fallback where the kernel keeps no such account.
usage() {
  if [ -r "/proc/$1/sched" ]; then
    cat /proc/"$1"/task/*/sched 2>/dev/null |
      awk '/^se.sum_exec_runtime/ {ms += $3} /^nr_voluntary_switches/ {w += $3} END {printf "%.3f %d\n", ms, w}'
  else
    local hz
    hz=$(getconf CLK_TCK)
    sed 's/^.*) //' "/proc/$1/stat" | awk -v hz="$hz" '{printf "%.3f -1\n", ($12 + $13) * 1000 / hz}'
  fi
}
source="scheduler's run time"
[ -r "/proc/$prog_pid/sched" ] || source="clock ticks of /proc/PID/stat"

read -r p0 pw0 < <(usage "$prog_pid")
read -r j0 jw0 < <(usage "$jack_pid")
t0=$(date +%s.%N)
sleep "$secs"
read -r p1 pw1 < <(usage "$prog_pid")
read -r j1 jw1 < <(usage "$jack_pid")
t1=$(date +%s.%N)

awk -v p0="$p0" -v p1="$p1" -v j0="$j0" -v j1="$j1" -v w=$((pw1 - pw0)) -v ticks=$((pw0 < 0)) \
  -v t0="$t0" -v t1="$t1" -v src="$source" 'BEGIN {
  s = t1 - t0
  p = p1 - p0
  j = j1 - j0
  printf "idle on JACK over %.1f s (dummy driver, 48000 Hz, 256 frames: %.1f periods a second), CPU from the %s\n", s, 48000 / 256, src
  printf "  program      %6.3f %% of a core", p / 10 / s
  if (!ticks) printf ", %.0f wakeups a second", w / s
  printf "\n"
  printf "  jackd        %6.3f %% of a core\n", j / 10 / s
  printf "  together     %6.3f %% of a core\n", (p + j) / 10 / s
}'
