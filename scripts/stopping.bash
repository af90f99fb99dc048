# Sourced by the scripts that must stop at once, whatever step they are in,
# when they are given INT (Ctrl+C), TERM or HUP, and end what they started.
#
# bash runs a trap only between two commands, or while it waits with `wait`:
# a script that must stop at once runs its long steps in the background and
# waits for them (waiting, below). What the script started is ended with TERM
# (end_started).

# on_stop FUNCTION: INT, TERM and HUP call FUNCTION with the signal's name
# and the exit status it gives (128 + its number).
on_stop() {
  trap "$1 INT 130" INT
  trap "$1 TERM 143" TERM
  trap "$1 HUP 129" HUP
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

# The start time of process PID (clock ticks since boot), empty once it has
# ended: with its id it names that one process, whose id may be reused once
# it is gone. A zombie counts as ended.
process_start() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  set -- $stat
  [ "$1" != Z ] || return 0
  echo "${20}"
}

# end_started: ends every process this shell started and what they started in
# turn, however deep. Each is first stopped (SIGSTOP), from this shell's
# children down, until no new one appears: a stopped process starts no other,
# and one whose parent ends meanwhile is still known. Then each is given TERM
# (and CONT), and after some seconds KILL if it runs on; a process is signalled
# only while its id still has the start time it had when it was found.
end_started() {
  local -A started=()
  local pid children found=1 start left i
  while ((found)); do
    found=0
    for pid in $$ "${!started[@]}"; do
      children=$(cat /proc/"$pid"/task/*/children 2>/dev/null || true)
      for i in $children; do
        [ -z "${started[$i]:-}" ] || continue
        start=$(process_start "$i")
        [ -n "$start" ] || continue
        kill -STOP "$i" 2>/dev/null || true
        started[$i]=$start
        found=1
      done
    done
  done
  for pid in "${!started[@]}"; do
    if [ "$(process_start "$pid")" = "${started[$pid]}" ]; then
      kill -TERM "$pid" 2>/dev/null || true
      kill -CONT "$pid" 2>/dev/null || true
    fi
  done
  for i in $(seq 100); do
    left=0
    for pid in "${!started[@]}"; do
      if [ "$(process_start "$pid")" = "${started[$pid]}" ]; then
        if ((i == 100)); then kill -KILL "$pid" 2>/dev/null || true; fi
        left=1
      fi
    done
    ((left)) || break
    sleep 0.1
  done
  # Reaps this shell's own children.
  wait 2>/dev/null || true
}
