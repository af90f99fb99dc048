#!/usr/bin/env bash
# What a running MIDI clock costs the program on screen. The program runs
# under Xvfb over its own dummy JACK server against the unit emulator; the
# filter sequencer and drum beat windows are opened through the Edit menu
# (xdotool) and the main window put in front, so both step pointers move.
# kcube-clocksend is connected to the program's MIDI input and first stays
# silent (the idle figure), then sends a clock (the clock figure).
#
# Per round it prints the program's CPU without and with the clock as a share
# of one core (from the scheduler's run time of all its threads), the main
# thread's share, the main thread's wakeups a second, and the ratio of the two
# CPU figures. Variation between rounds is large on a shared or virtual
# machine: run several rounds and compare medians. Then, where it is built,
# kcube-repaint-floor shows on the same display what the widget toolkit alone
# costs for the same repaints, without and with the steps.
#
# usage: bench/clock_cpu.sh [BUILD_DIR] [SECONDS] [ROUNDS] [BPM]
#        (defaults: build, 20, 3, 240)
#
# The program gets the caller's environment (for example QT_XCB_NO_MITSHM=1
# to compare a platform setting). The server is named after
# $JACK_DEFAULT_SERVER with "-clock" added, so a JACK server that tests use at
# the same time is not measured and not disturbed.
set -euo pipefail
source "$(dirname "$0")/script_helpers.sh"
build=${1:-build}
secs=${2:-20}
rounds=${3:-3}
bpm=${4:-240}
prog=$build/KuvoCubeSE
sim=$build/tools/unitsim/kcube-unitsim
probe=$build/tools/jackprobe/kcube-jack-probe
send=$build/tools/clocksend/kcube-clocksend
for f in "$prog" "$sim" "$probe" "$send"; do
  [ -x "$f" ] || { echo "clock_cpu: $f not built" >&2; exit 2; }
done
for c in jackd Xvfb xdotool; do
  command -v "$c" >/dev/null || { echo "clock_cpu: no $c" >&2; exit 2; }
done
[ -r /proc/self/sched ] || { echo "clock_cpu: the kernel keeps no scheduler account (/proc/PID/sched)" >&2; exit 2; }

tmp=$(mktemp -d)
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-default}-clock
export JACK_NO_START_SERVER=1 KCUBE_MIDI_API=jack QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$tmp/config

x_pid="" jack_pid="" sim_pid="" prog_pid="" send_pid="" floor_pid=""
stop() {
  stop_all "$floor_pid" "$send_pid" "$prog_pid" "$sim_pid" "$jack_pid" "$x_pid"
  rm -rf "$tmp"
}
trap stop EXIT

# A display number that is free.
d=90
while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ]; do d=$((d + 1)); done
Xvfb ":$d" -screen 0 1400x1000x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
x_pid=$!
export DISPLAY=":$d"
wait_for 10 test -e "/tmp/.X11-unix/X$d" || { echo "clock_cpu: Xvfb did not start" >&2; exit 1; }

start_jack "$tmp/jackd.log" "$probe" || { echo "clock_cpu: jackd did not start" >&2; exit 1; }

"$sim" --log "$tmp/sim.log" >"$tmp/sim.out" 2>"$tmp/sim.err" &
sim_pid=$!
wait_for 10 grep -q ready "$tmp/sim.out" || { echo "clock_cpu: emulator did not start" >&2; cat "$tmp/sim.err" >&2; exit 1; }

"$prog" >"$tmp/prog.log" 2>&1 &
prog_pid=$!
window() { xdotool search --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(window "$1")" ]; }
wait_for 20 has_window "^Kuvo Cube SoundEditor" || { echo "clock_cpu: no main window" >&2; cat "$tmp/prog.log" >&2; exit 1; }
sleep 3  # the first exchange with the unit
main=$(window "^Kuvo Cube SoundEditor")

# Edit menu: its last item opens the drum beat window, the one before it the
# filter sequencer.
open_from_edit() {  # open_from_edit UPS TITLE
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  sleep 0.5
  xdotool key --window "$main" alt+e
  sleep 0.5
  xdotool key $(printf 'Up %.0s' $(seq "$1")) Return
  wait_for 10 has_window "$2" || { echo "clock_cpu: no window $2" >&2; exit 1; }
}
open_from_edit 2 "^Filter Sequencer"
open_from_edit 1 "^Drum Beat"
xdotool windowmove "$(window "^Filter Sequencer")" 0 500
xdotool windowmove "$(window "^Drum Beat")" 0 720
xdotool windowfocus --sync "$main" 2>/dev/null || true
sleep 3

# CPU time (ms) of all of a process's threads, then its main thread's run
# time (ms) and voluntary switches (its wakeups).
usage() {  # usage PID
  cat /proc/"$1"/task/*/sched 2>/dev/null | awk '/^se.sum_exec_runtime/ {ms += $3} END {printf "%.3f\n", ms}'
}
main_usage() {  # main_usage PID
  awk '/^se.sum_exec_runtime/ {ms = $3} /^nr_voluntary_switches/ {w = $3} END {printf "%.3f %d\n", ms, w}' \
    /proc/"$1"/sched
}
measure() {  # measure [PID]: "CPU% MAIN% WAKES/S" over secs (default: the program)
  local p=${1:-$prog_pid} a b am aw bm bw t0 t1
  a=$(usage "$p"); read -r am aw < <(main_usage "$p"); t0=$(date +%s.%N)
  sleep "$secs"
  b=$(usage "$p"); read -r bm bw < <(main_usage "$p"); t1=$(date +%s.%N)
  awk -v a="$a" -v b="$b" -v am="$am" -v bm="$bm" -v w=$((bw - aw)) -v t0="$t0" -v t1="$t1" \
    'BEGIN {s = t1 - t0; printf "%.3f %.3f %.1f\n", (b - a) / 10 / s, (bm - am) / 10 / s, w / s}'
}

echo "MIDI clock at $bpm BPM, both sequencer windows shown; ${secs} s a figure, CPU as a share of one core"
echo "round  idle %  clock %  ratio  main thread: idle %  clock %  wakes/s"
for r in $(seq "$rounds"); do
  "$send" --wait "$bpm" 0 >"$tmp/send.out" 2>"$tmp/send.err" &
  send_pid=$!
  wait_for 10 grep -q connected "$tmp/send.out" || { echo "clock_cpu: the clock sender found no port" >&2; cat "$tmp/send.err" >&2; exit 1; }
  sleep 1
  read -r idle idle_main _ < <(measure)
  kill -USR1 "$send_pid"
  wait_for 5 grep -q started "$tmp/send.out"
  sleep 1
  read -r clock clock_main wakes < <(measure)
  kill "$send_pid"; wait "$send_pid" 2>/dev/null || true; send_pid=""
  sleep 1
  awk -v r="$r" -v i="$idle" -v c="$clock" -v im="$idle_main" -v cm="$clock_main" -v w="$wakes" \
    'BEGIN {printf "%5d  %6.3f  %7.3f  %5.2f               %6.3f  %7.3f  %7.1f\n", r, i, c, (i > 0 ? c / i : 0), im, cm, w}'
done
kill -0 "$prog_pid" 2>/dev/null || { echo "clock_cpu: the program ended" >&2; cat "$tmp/prog.log" >&2; exit 1; }

# The same display with the program gone: what the widget toolkit alone costs
# for the repaints of the steps (kcube-repaint-floor), against its windows
# shown and nothing stepping. Its increase is the least a clock can cost a
# program that shows both pointers with these widgets on this machine.
floor=$build/bench/kcube-repaint-floor
[ -x "$floor" ] || exit 0
stop_all "$prog_pid"; prog_pid=""
echo "the widget toolkit alone, the same repaints (kcube-repaint-floor):"
echo "round  idle %  steps %  increase %"
for r in $(seq "$rounds"); do
  "$floor" 0 >/dev/null 2>&1 &
  floor_pid=$!
  sleep 2
  read -r idle _ < <(measure "$floor_pid")
  stop_all "$floor_pid"
  "$floor" "$bpm" >/dev/null 2>&1 &
  floor_pid=$!
  sleep 2
  read -r steps _ < <(measure "$floor_pid")
  stop_all "$floor_pid"; floor_pid=""
  awk -v r="$r" -v i="$idle" -v s="$steps" 'BEGIN {printf "%5d  %6.3f  %7.3f  %10.3f\n", r, i, s, s - i}'
done
