# Sourced by the scripts that must stop at once, whatever step they are in,
# when they are given INT (Ctrl+C), TERM or HUP, and end what they started.
#
# bash runs a trap only between two commands, or while it waits with `wait`:
# a script that must stop at once runs its long steps in the background and
# waits for them (waiting, apart, below). What the script started is ended
# with TERM, and KILL where it runs on (end_started).

# on_stop FUNCTION: INT, TERM and HUP call FUNCTION with the signal's name
# and the exit status it gives (128 + its number).
on_stop() {
  trap "$1 INT 130" INT
  trap "$1 TERM 143" TERM
  trap "$1 HUP 129" HUP
}

# hold_stops, then let_stops_go: a stop (INT, TERM or HUP) that comes between
# the two is held, and taken as it would have been once let_stops_go has put
# the traps back. A script holds stops while it starts a process in the
# background and notes its id ($!) among those that end_started ends: bash
# runs a trap right after the command that started the process, before the
# one that notes the id, and end_started would then leave the process
# running and wait for it for ever.
stops_held_traps=""
stop_held=""
hold_stops() {
  stops_held_traps=$(trap -p INT TERM HUP)
  stop_held=""
  trap 'stop_held=INT' INT
  trap 'stop_held=TERM' TERM
  trap 'stop_held=HUP' HUP
}
let_stops_go() {
  trap - INT TERM HUP
  eval "$stops_held_traps"
  if [ -n "$stop_held" ]; then kill -s "$stop_held" "$BASHPID"; fi
}

# waiting COMMAND...: runs COMMAND (a program or a function) in the background
# and waits for it, so that a stop is handled at once, not when COMMAND ends;
# its exit status. COMMAND takes INT and QUIT as it would in the foreground
# (bash has a command started in the background ignore them, and so every
# program that command starts).
waiting() {
  (
    trap - INT QUIT
    "$@"
  ) &
  wait "$!"
}

# running_child PID: whether PID is a process this shell started that it has
# not reaped yet. Only such an id is sure to be that process: once bash has
# reaped a child (it does so as soon as the child ends), the kernel may give
# its id to any new process.
running_child() {
  local job
  for job in $(jobs -rp); do
    [ "$job" != "$1" ] || return 0
  done
  return 1
}

# signal_child SIGNAL PID: sends SIGNAL to PID if it is a child of this shell
# that runs on (see running_child).
signal_child() {
  if running_child "$2"; then kill "-$1" "$2" 2>/dev/null || true; fi
}

# The scripts' helper program (scripts/run-helper.c), built from its source
# into build/kcube-run-helper with the C compiler that scripts/setup installs,
# again whenever the source is newer. run_helper prints its path, or fails
# (saying why) where it cannot be built, as before the first scripts/setup
# on a machine without a C compiler.
run_helper() {
  local source build bin
  source=$(dirname "${BASH_SOURCE[0]}")/run-helper.c
  build=$(dirname "${BASH_SOURCE[0]}")/../build
  bin=$build/kcube-run-helper
  if [ ! -x "$bin" ] || [ "$source" -nt "$bin" ]; then
    if ! command -v cc >/dev/null; then
      echo "no C compiler (cc) to build $bin with: scripts/setup installs one" >&2
      return 1
    fi
    mkdir -p "$build"
    # Built under a name of its own and renamed, so that two scripts that
    # build it at the same time never run a half-written one.
    if ! cc -O2 -Wall -Wextra -o "$bin.$$" "$source"; then
      rm -f "$bin.$$"
      echo "could not build $bin from $source" >&2
      return 1
    fi
    mv -f "$bin.$$" "$bin"
  fi
  echo "$bin"
}

# Ending what a script started, however deep, without signalling a process
# by an id read earlier (which may have become another process's since):
# each long step runs under the helper (`kcube-run-helper apart`), which
# takes in everything below the step whose parent ends (it is their
# subreaper) and signals only its own children that it has not reaped. The
# script asks every helper at once to end its step by writing into a FIFO
# that they all watch (end_started); it signals no process itself but its own
# children that run on (running_child), and only those that run without a
# helper.
#
# apart_setup [DIR]: makes the FIFO in DIR (a folder of the script's own,
# removed when it ends) and builds the helper; steps started before, or where
# the helper cannot be built, run without it (apart). Without DIR there is no
# FIFO, and end_started gives each helper TERM instead, which the helper takes
# as it takes the FIFO's word; each helper is this script's child, signalled
# only while it runs (signal_child).
apart_stop_fd=""
apart_stop=""
apart_helper=""
apart_helpers=()
apart_plain=()
apart_setup() {
  if (($#)); then
    apart_stop=$1/stop
    mkfifo "$apart_stop"
    # Read and write: opening does not wait for a reader, and the helpers see
    # the FIFO's end only once this script has ended.
    exec {apart_stop_fd}<>"$apart_stop"
  else
    apart_stop=-
  fi
  apart_helper=$(run_helper) || apart_helper=""
}

# apart_start COMMAND...: starts COMMAND (a program) in the background under
# the helper, as `waiting` starts it (INT and QUIT as in the foreground); $!
# is the helper's id. Without the helper COMMAND runs by itself, and a stop
# signals COMMAND alone: only the first steps before the helper is built. A
# stop that comes while it starts COMMAND is taken once the id is noted.
apart_start() {
  hold_stops
  if [ -n "$apart_helper" ] && [ -n "$apart_stop_fd" ]; then
    (
      trap - INT QUIT
      exec "$apart_helper" apart "$apart_stop" "$@"
    ) {apart_stop_fd}>&- &
  elif [ -n "$apart_helper" ]; then
    (
      trap - INT QUIT
      exec "$apart_helper" apart - "$@"
    ) &
    apart_helpers+=("$!")
  else
    (
      trap - INT QUIT
      exec "$@"
    ) &
    apart_plain+=("$!")
  fi
  let_stops_go
}

# apart COMMAND...: runs COMMAND as apart_start does and waits for it; its
# exit status.
apart() {
  apart_start "$@"
  wait "$!"
}

# end_started: ends every step this script started (apart) and everything
# below them, and waits until they have ended. The helpers give what runs
# below them TERM, HUP a second later and KILL after 10 s where it runs on
# (see scripts/run-helper.c); a step without the helper, and a child the
# script added to apart_plain itself, is given TERM, and KILL if it runs on
# after 10 s.
end_started() {
  local pid i left
  if [ -n "$apart_stop_fd" ]; then echo stop >&"$apart_stop_fd" || true; fi
  for pid in "${apart_helpers[@]}" "${apart_plain[@]}"; do signal_child TERM "$pid"; done
  for i in $(seq 100); do
    left=0
    for pid in "${apart_plain[@]}"; do
      if running_child "$pid"; then left=1; fi
    done
    ((left)) || break
    if ((i == 100)); then
      for pid in "${apart_plain[@]}"; do signal_child KILL "$pid"; done
    else
      sleep 0.1
    fi
  done
  # Waits for the helpers, and reaps this shell's other children.
  wait 2>/dev/null || true
}
