#!/usr/bin/env bash
# Whole bank transfers at the pace of a 5-pin DIN cable, the program beside
# the least JACK client making the same requests.
#
# On a dummy JACK server of its own (start_jack: 48 kHz, 256 frames a
# period, in step: --sync, real-time where the machine allows it), the unit
# emulator answers at DIN pace (kcube-unitsim --din-pace: each reply after
# 2 ms and its length at 3,125 bytes a second). Two kinds of run take turns,
# round after round (program, least, program, least, ...), so that a change
# of the machine's load weighs on both alike, each with an emulator started
# afresh:
# - the program (kcube-transfer-pace): the whole program, started as a user
#   starts it, receives the unit's user bank (receive) or writes the user
#   bank and reads it back (transmit), timed from Start to the end;
# - the least client (kcube-least-transfer): for each preset the identity
#   round trip, then the request (a receive's, or a write's select, 400 ms,
#   and dump), each next message sent in the period its answer comes in.
# Per run it prints the seconds; at the end min, median and max of each kind
# and the ratio of the medians (program / least).
#
# usage: bench/transfers_din_pace.sh [BUILD_DIR] [ROUNDS] [KINDS]
#   defaults: build, 5, "receive transmit". KCUBE_PACE_PROGRAM names another
#   kcube-transfer-pace to time (a build of another commit).
set -euo pipefail
source "$(dirname "$0")/script_helpers.sh"
own_shm "$0" "$@"
build=${1:-build}
rounds=${2:-5}
kinds=${3:-receive transmit}
pace=${KCUBE_PACE_PROGRAM:-$build/bench/kcube-transfer-pace}
least=$build/bench/kcube-least-transfer
sim=$build/tools/unitsim/kcube-unitsim
probe=$build/tools/jackprobe/kcube-jack-probe
for f in "$pace" "$least" "$sim" "$probe"; do
  [ -x "$f" ] || { echo "transfers_din_pace: $f not built (cmake -DKCUBE_BENCH=ON; ninja kcube-transfer-pace kcube-least-transfer kcube-unitsim kcube-jack-probe)" >&2; exit 2; }
done
command -v jackd >/dev/null || { echo "transfers_din_pace: no jackd" >&2; exit 2; }

tmp=$(mktemp -d)
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-default}-pace
export JACK_NO_START_SERVER=1 QT_QPA_PLATFORM=offscreen KCUBE_MIDI_API=jack

jack_pid="" sim_pid=""
stop() {
  stop_all "$sim_pid" "$jack_pid"
  rm -rf "$tmp"
}
trap stop EXIT

start_jack "$tmp/jackd.log" "$probe" || { echo "transfers_din_pace: jackd did not start" >&2; exit 1; }

seed=1
start_sim() {
  "$sim" --name "Kuvo Cube pace" --seed "$seed" --din-pace --log /dev/null >"$tmp/sim.out" 2>"$tmp/sim.err" &
  sim_pid=$!
  wait_for 10 grep -q ready "$tmp/sim.out" || { echo "transfers_din_pace: emulator did not start" >&2; cat "$tmp/sim.err" >&2; exit 1; }
}
run_one() {  # run_one KIND RUN: prints the seconds; fails when the run did
  if [ "$2" = program ]; then
    XDG_CONFIG_HOME=$tmp/config-$RANDOM "$pace" "$1" "$seed" 2>>"$tmp/run.err" | tail -n 1
  else
    "$least" "$1" "Kuvo Cube pace" "$seed" 2>>"$tmp/run.err" | tail -n 1
  fi
}

echo "bank transfers at DIN pace on JACK (dummy driver, 48000 Hz, 256 frames, $jack_kind); seconds from the first request to the last answer"
: >"$tmp/all"
for kind in $kinds; do
  for r in $(seq "$rounds"); do
    for run in program least; do
      start_sim
      s=$(run_one "$kind" "$run") || { echo "transfers_din_pace: the $run's $kind failed" >&2; cat "$tmp/run.err" >&2; exit 1; }
      stop_all "$sim_pid"; sim_pid=""
      echo "$kind $run $s" >>"$tmp/all"
      printf '%-8s  %5d  %-7s  %8.3f\n' "$kind" "$r" "$run" "$s"
    done
  done
done

stat() {  # stat KIND RUN: "min median max"
  local v
  v=$(awk -v k="$1" -v run="$2" '$1 == k && $2 == run {print $3}' "$tmp/all")
  printf '%s %s %s\n' "$(sort -g <<<"$v" | head -1)" "$(median <<<"$v")" "$(sort -g <<<"$v" | tail -1)"
}
printf '%-8s  %-7s  %8s  %8s  %8s\n' kind run min median max
for kind in $kinds; do
  read -r pmin pmed pmax <<<"$(stat "$kind" program)"
  read -r lmin lmed lmax <<<"$(stat "$kind" least)"
  printf '%-8s  %-7s  %8.3f  %8.3f  %8.3f\n' "$kind" program "$pmin" "$pmed" "$pmax"
  printf '%-8s  %-7s  %8.3f  %8.3f  %8.3f\n' "$kind" least "$lmin" "$lmed" "$lmax"
  awk -v p="$pmed" -v l="$lmed" -v k="$kind" 'BEGIN {printf "%s: the program takes %.3f x the least client (medians)\n", k, p / l}'
done
