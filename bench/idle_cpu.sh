#!/usr/bin/env bash
# Idle CPU of the program on JACK, on screen, beside what any program with
# the same JACK client and window costs when nothing happens.
#
# On a virtual display of its own (Xvfb) and a dummy JACK server of its own
# (start_jack: the same kind as the transfer benchmarks', in step),
# with the unit emulator on it, two kinds of run take turns, round after
# round (program, floor, program, floor, ...), so that a change of the
# machine's load weighs on both alike:
# - the program, started over JACK (it finds the emulator by name), its main
#   window shown, then left alone;
# - the floor, kcube-repaint-floor: a JACK client with the program's name and
#   ports, connected to the emulator's as the program's are, woken every
#   period as the program's is, and a window of the main window's size at its
#   place, and nothing else.
# Per run it prints the CPU of all its threads as a share of one core (from
# the scheduler's run time), how often its threads woke up, the same of its
# main thread (the UI thread: the process threads of both wake every period),
# and the JACK server's CPU; at the end min, median and max, what the program
# costs above the floor (its own cost), and the ratio of the CPU medians.
#
# usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS] [ROUNDS]   (defaults: build, 30, 3)
#   KCUBE_IDLE_PROGRAM names another KuvoCubeSE to measure (a build of
#   another commit).
#
# The server is named after $JACK_DEFAULT_SERVER with "-idle" added, so a JACK
# server that tests use at the same time is not measured and not disturbed.
set -euo pipefail
source "$(dirname "$0")/script_helpers.sh"
own_shm "$0" "$@"
build=${1:-build}
secs=${2:-30}
rounds=${3:-3}
settle=5
prog=${KCUBE_IDLE_PROGRAM:-$build/KuvoCubeSE}
sim=$build/tools/unitsim/kcube-unitsim
probe=$build/tools/jackprobe/kcube-jack-probe
floor=$build/bench/kcube-repaint-floor
for f in "$prog" "$sim" "$probe" "$floor"; do
  [ -x "$f" ] || { echo "idle_cpu: $f not built" >&2; exit 2; }
done
for c in jackd Xvfb xdotool; do
  command -v "$c" >/dev/null || { echo "idle_cpu: no $c" >&2; exit 2; }
done
has_scheduler_account || { echo "idle_cpu: the kernel keeps no scheduler account (/proc/PID/sched)" >&2; exit 2; }

tmp=$(mktemp -d)
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-default}-idle
export JACK_NO_START_SERVER=1 KCUBE_MIDI_API=jack QT_QPA_PLATFORM=xcb

x_pid="" jack_pid="" sim_pid="" run_pid=""
stop() {
  stop_all "$run_pid" "$sim_pid" "$jack_pid" "$x_pid"
  rm -rf "$tmp"
}
trap stop EXIT

start_display "$tmp/xvfb.log" || { echo "idle_cpu: Xvfb did not start" >&2; exit 1; }
start_jack "$tmp/jackd.log" "$probe" || { echo "idle_cpu: jackd did not start" >&2; exit 1; }
"$sim" --name "Kuvo Cube idle" --log "$tmp/sim.log" >"$tmp/sim.out" 2>"$tmp/sim.err" &
sim_pid=$!
wait_for 10 grep -q ready "$tmp/sim.out" || { echo "idle_cpu: emulator did not start" >&2; cat "$tmp/sim.err" >&2; exit 1; }

has_window() { [ -n "$(xdotool search --name "$1" 2>/dev/null | head -1)" ]; }
main_geometry=""
start_program() {  # start_program ROUND
  export XDG_CONFIG_HOME=$tmp/config-$1
  "$prog" >"$tmp/prog.log" 2>&1 &
  run_pid=$!
  wait_for 20 has_window "^Kuvo Cube SoundEditor" || { echo "idle_cpu: no main window" >&2; cat "$tmp/prog.log" >&2; exit 1; }
  [ -n "$main_geometry" ] || main_geometry=$(window_geometry "^Kuvo Cube SoundEditor")
}
start_floor() {
  "$floor" "main=$main_geometry" "connect=Kuvo Cube idle" >"$tmp/floor.out" 2>"$tmp/floor.err" &
  run_pid=$!
  wait_for 20 grep -q ready "$tmp/floor.out" || { echo "idle_cpu: the floor did not start" >&2; cat "$tmp/floor.err" >&2; exit 1; }
}

echo "idle on JACK (dummy driver, 48000 Hz, 256 frames: $(awk 'BEGIN {print 48000 / 256}') periods a second, $jack_kind), the main window shown on a virtual display; ${secs} s a figure, CPU as a share of one core from the scheduler's run time"
echo "runs take turns: the program, then the floor (kcube-repaint-floor: the same JACK client and a window of the same size, nothing else)"
printf '%6s  %-7s  %7s  %10s  %13s  %15s  %15s\n' round run "CPU %" "wakeups/s" "main thread %" "main wakeups/s" "jackd CPU %"
: >"$tmp/all"
for r in $(seq "$rounds"); do
  for run in program floor; do
    if [ "$run" = program ]; then start_program "$r"; else start_floor; fi
    sleep "$settle"  # start-up, the port scan and the first exchange with the unit
    kill -0 "$run_pid" 2>/dev/null || { echo "idle_cpu: the $run ended" >&2; cat "$tmp/prog.log" "$tmp/floor.err" >&2 2>/dev/null; exit 1; }
    read -r c w m mw j <<<"$(measure "$secs" "$run_pid" "$jack_pid")"
    stop_all "$run_pid"; run_pid=""
    echo "$run $c $w $m $mw $j" >>"$tmp/all"
    printf '%6d  %-7s  %7.3f  %10.1f  %13.3f  %15.1f  %15.3f\n' "$r" "$run" "$c" "$w" "$m" "$mw" "$j"
  done
done

column() {  # column RUN FIELD: the median of that field over the runs of that kind
  awk -v run="$1" -v f="$2" '$1 == run {print $f}' "$tmp/all" | median
}
extreme() {  # extreme RUN FIELD head|tail: the least or the most of that field
  awk -v run="$1" -v f="$2" '$1 == run {print $f}' "$tmp/all" | sort -g | "$3" -n 1
}
for run in program floor; do
  for which in min median max; do
    row=()
    for f in 2 3 4 5 6; do
      case $which in
        min) row+=("$(extreme "$run" "$f" head)") ;;
        max) row+=("$(extreme "$run" "$f" tail)") ;;
        *) row+=("$(column "$run" "$f")") ;;
      esac
    done
    printf '%6s  %-7s  %7.3f  %10.1f  %13.3f  %15.1f  %15.3f\n' "$which" "$run" "${row[@]}"
  done
done
awk -v pc="$(column program 2)" -v fc="$(column floor 2)" -v pw="$(column program 5)" -v fw="$(column floor 5)" 'BEGIN {
  printf "the program above the floor: %.3f %% of a core, %.1f main-thread wakeups a second; CPU %.2f x the floor (medians)\n",
    pc - fc, pw - fw, (fc > 0 ? pc / fc : 0)
}'
