#!/usr/bin/env bash
# What a running MIDI clock costs the program on screen, beside what it must
# at least cost any program that shows it the same way.
#
# On a virtual display of its own (Xvfb) and a dummy JACK server of its own
# (start_jack: the same kind as the transfer benchmarks', in step),
# with the unit emulator on it, two kinds of run take turns, round after
# round (program, floor, program, floor, ...), so that a change of the
# machine's load weighs on both alike:
# - the program: its main window, and the filter sequencer and drum beat
#   windows opened through the Edit menu (xdotool), the main window in front,
#   so that both step pointers move;
# - the floor, kcube-repaint-floor: a JACK client with the program's name and
#   ports, and windows of the program's windows' sizes at their places, that
#   takes the clock, wakes its window thread once a step and repaints the
#   same dots the same way, and does nothing else.
# In each run kcube-clocksend is connected to the unit's input alone
# ("KuvoCubeSE:inport"; the unit sends its clock on that one port) and
# first stays silent (the idle figure), then sends the clock (the clock
# figure).
#
# Per run it prints the CPU without and with the clock as a share of one core
# (from the scheduler's run time of all threads), the increase, the main
# thread's share and wakeups a second with the clock, and the JACK server's
# CPU with the clock. At the end the medians, and what the program costs
# above the floor: its own cost. Variation between rounds is large on a
# shared or virtual machine: run several rounds and compare medians.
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
own_shm "$0" "$@"
build=${1:-build}
secs=${2:-20}
rounds=${3:-3}
bpm=${4:-240}
prog=$build/KuvoCubeSE
sim=$build/tools/unitsim/kcube-unitsim
probe=$build/tools/jackprobe/kcube-jack-probe
send=$build/tools/clocksend/kcube-clocksend
floor=$build/bench/kcube-repaint-floor
for f in "$prog" "$sim" "$probe" "$send" "$floor"; do
  [ -x "$f" ] || { echo "clock_cpu: $f not built" >&2; exit 2; }
done
for c in jackd Xvfb xdotool; do
  command -v "$c" >/dev/null || { echo "clock_cpu: no $c" >&2; exit 2; }
done
has_scheduler_account || { echo "clock_cpu: the kernel keeps no scheduler account (/proc/PID/sched)" >&2; exit 2; }

tmp=$(mktemp -d)
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-default}-clock
export JACK_NO_START_SERVER=1 KCUBE_MIDI_API=jack QT_QPA_PLATFORM=xcb
unit_input='^KuvoCubeSE:inport$'

x_pid="" jack_pid="" sim_pid="" run_pid="" send_pid=""
stop() {
  stop_all "$send_pid" "$run_pid" "$sim_pid" "$jack_pid" "$x_pid"
  rm -rf "$tmp"
}
trap stop EXIT

start_display "$tmp/xvfb.log" || { echo "clock_cpu: Xvfb did not start" >&2; exit 1; }
start_jack "$tmp/jackd.log" "$probe" || { echo "clock_cpu: jackd did not start" >&2; exit 1; }
"$sim" --log "$tmp/sim.log" >"$tmp/sim.out" 2>"$tmp/sim.err" &
sim_pid=$!
wait_for 10 grep -q ready "$tmp/sim.out" || { echo "clock_cpu: emulator did not start" >&2; cat "$tmp/sim.err" >&2; exit 1; }

window() { xdotool search --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(window "$1")" ]; }

# The program with its three windows; sets run_pid, and the first time the
# places and sizes of its windows (geometry) for the floor.
geometry=()
start_program() {  # start_program ROUND
  export XDG_CONFIG_HOME=$tmp/config-$1
  "$prog" >"$tmp/prog.log" 2>&1 &
  run_pid=$!
  wait_for 20 has_window "^Kuvo Cube SoundEditor" || { echo "clock_cpu: no main window" >&2; cat "$tmp/prog.log" >&2; exit 1; }
  sleep 3  # the first exchange with the unit
  local main
  main=$(window "^Kuvo Cube SoundEditor")
  # Edit menu: its last item opens the drum beat window, the one before it
  # the filter sequencer.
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
  if ((${#geometry[@]} == 0)); then
    geometry=("main=$(window_geometry "^Kuvo Cube SoundEditor")" "filter=$(window_geometry "^Filter Sequencer")"
      "drum=$(window_geometry "^Drum Beat")")
  fi
}

start_floor() {
  "$floor" "${geometry[@]}" >"$tmp/floor.out" 2>"$tmp/floor.err" &
  run_pid=$!
  wait_for 20 grep -q ready "$tmp/floor.out" || { echo "clock_cpu: the floor did not start" >&2; cat "$tmp/floor.err" >&2; exit 1; }
  sleep 3
}

# One run's figures into figures: "IDLE% CLOCK% MAIN% WAKES/S JACKD%".
figures=""
measure_run() {
  local idle clock ic cc cm cw cj
  "$send" --wait "$bpm" 0 "$unit_input" >"$tmp/send.out" 2>"$tmp/send.err" &
  send_pid=$!
  wait_for 10 grep -q connected "$tmp/send.out" || { echo "clock_cpu: the clock sender found no port" >&2; cat "$tmp/send.err" >&2; exit 1; }
  [ "$(grep -c connected "$tmp/send.out")" -eq 1 ] || { echo "clock_cpu: the clock went to more than one port" >&2; cat "$tmp/send.out" >&2; exit 1; }
  sleep 1
  idle=$(measure "$secs" "$run_pid" "$jack_pid")
  kill -USR1 "$send_pid"
  wait_for 5 grep -q started "$tmp/send.out"
  sleep 1
  clock=$(measure "$secs" "$run_pid" "$jack_pid")
  stop_all "$send_pid"; send_pid=""
  kill -0 "$run_pid" 2>/dev/null || { echo "clock_cpu: the measured run ended" >&2; cat "$tmp/prog.log" "$tmp/floor.err" >&2 2>/dev/null; exit 1; }
  read -r ic _ _ _ _ <<<"$idle"
  read -r cc _ cm cw cj <<<"$clock"
  figures="$ic $cc $cm $cw $cj"
}

echo "MIDI clock at $bpm BPM to the unit's input alone on JACK (dummy driver, 48000 Hz, 256 frames, $jack_kind), the main window and both sequencer windows shown; ${secs} s a figure, CPU as a share of one core"
echo "runs take turns: the program, then the floor (kcube-repaint-floor: the same JACK client, windows and repaints, nothing else)"
printf '%6s  %-7s  %7s  %7s  %10s  %13s  %13s  %13s\n' round run "idle %" "clock %" "increase %" "main thread %" "main wakes/s" "jackd clock %"
: >"$tmp/all"
for r in $(seq "$rounds"); do
  for run in program floor; do
    if [ "$run" = program ]; then start_program "$r"; else start_floor; fi
    measure_run
    read -r i c m w j <<<"$figures"
    stop_all "$run_pid"; run_pid=""
    echo "$run $i $c $m $w $j" >>"$tmp/all"
    awk -v r="$r" -v run="$run" -v i="$i" -v c="$c" -v m="$m" -v w="$w" -v j="$j" \
      'BEGIN {printf "%6d  %-7s  %7.3f  %7.3f  %10.3f  %13.3f  %13.1f  %13.3f\n", r, run, i, c, c - i, m, w, j}'
  done
done

# Medians of each kind of run, and the program's cost above the floor.
column() {  # column RUN FIELD: that field of every run of that kind
  awk -v run="$1" -v f="$2" '$1 == run {print $f}' "$tmp/all" | median
}
for run in program floor; do
  printf '%6s  %-7s  %7.3f  %7.3f  %10.3f  %13.3f  %13.1f  %13.3f\n' median "$run" "$(column "$run" 2)" "$(column "$run" 3)" \
    "$(awk -v run="$run" '$1 == run {print $3 - $2}' "$tmp/all" | median)" "$(column "$run" 4)" "$(column "$run" 5)" \
    "$(column "$run" 6)"
done
awk -v pi="$(column program 2)" -v fi="$(column floor 2)" \
  -v pd="$(awk '$1 == "program" {print $3 - $2}' "$tmp/all" | median)" \
  -v fd="$(awk '$1 == "floor" {print $3 - $2}' "$tmp/all" | median)" 'BEGIN {
  printf "the program above the floor: %.3f %% of a core idle, %.3f %% of a core more for the clock (median increase %.3f against %.3f)\n",
    pi - fi, pd - fd, pd, fd
}'
