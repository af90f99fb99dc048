#!/usr/bin/env bash
# Whole bank transfers of the program on the two kinds of JACK server side by
# side: the JACK server (jackd) and PipeWire's JACK.
#
# Both servers run at once, each in an environment of its own, and neither
# needs a sound card:
# - jackd with its dummy driver (start_jack: 48 kHz, 256 frames a period, its
#   clients in step with its cycle, real-time where the machine allows it),
#   its sockets in the script's own /dev/shm (own_shm) under a server name of
#   its own;
# - a PipeWire daemon whose only driver is a dummy one, 48 kHz at a quantum
#   of 256 (the least and the most), real-time where the machine allows it,
#   its socket and state in a runtime folder of its own; the programs run on
#   it under pw-jack, as PipeWire's JACK programs.
# Rounds alternate between the servers (jackd, PipeWire, PipeWire, jackd,
# ...), so that a change of the machine's load weighs on both alike. A round
# is the program's receive of the unit's user bank and its transmit of a
# bank that differs in every slot, each timed by kcube-transfer-pace (from
# Start to the transfer window's close) against an emulator started afresh
# on that server (kcube-unitsim, answering at once). The program and the
# emulator run on two cores (taskset, KCUBE_CORES, default 0,1);
# KCUBE_BUSY=N starts N busy loops on those same cores for the whole run.
# The servers are not pinned.
#
# Per run it prints the seconds and, from the emulator's log of what it
# received, the presets asked for more than once: by a receive (stored-preset
# requests), by a transmit's writes (selects) and by its read-back (the
# stored-preset requests after the first select). A link that loses nothing
# has the program ask for, write and read back each preset once. At the end,
# per kind, min, median and max per server, how many runs asked for a preset
# more than once and how many presets they asked for more than once in all,
# and the ratio of the medians (PipeWire / jackd) beside the one aimed for:
# 1.25 at rest, 2 with busy loops.
#
# usage: bench/transfers_servers.sh [BUILD_DIR] [ROUNDS] [KINDS]
#   defaults: build, 3, "receive transmit". KCUBE_BUSY (default 0) busy loops
#   beside the program; KCUBE_CORES (default 0,1) the cores, as taskset -c
#   takes them; KCUBE_PACE_PROGRAM names another kcube-transfer-pace to time
#   (a build of another commit).
#
# It exits 0 when every run ended, 1 when one did not (the transfer stopped,
# or a server ended), 2 when something it needs is missing. INT, TERM or HUP
# ends it at once. Whatever way it ends, it ends every process it started,
# each by its id while it is still its own child that runs: TERM, and KILL
# where one runs on 10 s later.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/script_helpers.sh"
source "$here/../scripts/stopping.bash"
own_shm "$0" "$@"
build=${1:-build}
rounds=${2:-3}
kinds=${3:-receive transmit}
busy=${KCUBE_BUSY:-0}
cores=${KCUBE_CORES:-0,1}
pace=${KCUBE_PACE_PROGRAM:-$build/bench/kcube-transfer-pace}
sim=$build/tools/unitsim/kcube-unitsim
probe=$build/tools/jackprobe/kcube-jack-probe
name=transfers_servers
for f in "$pace" "$sim" "$probe"; do
  [ -x "$f" ] || { echo "$name: $f not built (cmake -DKCUBE_BENCH=ON; cmake --build BUILD_DIR --target kcube-transfer-pace kcube-unitsim kcube-jack-probe)" >&2; exit 2; }
done
for c in jackd pipewire pw-jack taskset; do
  command -v "$c" >/dev/null || { echo "$name: no $c (Debian: jackd2, pipewire-bin, pipewire-jack, util-linux)" >&2; exit 2; }
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "$name: ROUNDS must be a whole number above 0, not '$rounds'" >&2; exit 2; }
[[ "$busy" =~ ^[0-9]+$ ]] || { echo "$name: KCUBE_BUSY must be a whole number, not '$busy'" >&2; exit 2; }
for kind in $kinds; do
  [ "$kind" = receive ] || [ "$kind" = transmit ] || { echo "$name: a kind is receive or transmit, not '$kind'" >&2; exit 2; }
done
taskset -c "$cores" true 2>/dev/null || { echo "$name: taskset cannot run on cores '$cores' (KCUBE_CORES)" >&2; exit 2; }

tmp=$(mktemp -d)
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-default}-servers
export JACK_NO_START_SERVER=1 QT_QPA_PLATFORM=offscreen KCUBE_MIDI_API=jack
unset PIPEWIRE_REMOTE
pw_run=$tmp/pipewire-run
# What a JACK client is started under on each server: jackd's under the name
# exported above; PipeWire's with the daemon's runtime folder, no server name
# (pipewire-jack would take it for the daemon's) and PipeWire's libjack.
on_jackd=(env)
on_pipewire=(env -u JACK_DEFAULT_SERVER XDG_RUNTIME_DIR="$pw_run" PIPEWIRE_RUNTIME_DIR="$pw_run" pw-jack)

jack_pid="" pw_pid="" sim_pid="" pace_pid=""
busy_pids=()
# end_children PID...: TERM to each given process that is still this shell's
# child and runs (an id bash has reaped may be another process's by now),
# KILL to those that run on 10 s later; then reaps them.
end_children() {
  local p i left
  for p in "$@"; do
    if [ -n "$p" ]; then signal_child TERM "$p"; fi
  done
  for i in $(seq 100); do
    left=0
    for p in "$@"; do
      if [ -n "$p" ] && running_child "$p"; then left=1; fi
    done
    if ((left == 0)); then break; fi
    if ((i == 100)); then
      for p in "$@"; do
        if [ -n "$p" ]; then signal_child KILL "$p"; fi
      done
    else
      sleep 0.1
    fi
  done
  for p in "$@"; do
    if [ -n "$p" ]; then wait "$p" 2>/dev/null || true; fi
  done
}
# A stop that comes while the script ends what it started changes nothing.
finish() {
  trap '' INT TERM HUP
  end_children "$pace_pid" "$sim_pid"
  end_children "${busy_pids[@]}"
  end_children "$pw_pid" "$jack_pid"
  rm -rf "$tmp"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# realtime PID: whether a thread of the process runs with a real-time
# policy (the 41st field of its stat: 1 FIFO, 2 RR).
realtime() {
  local t policy
  for t in /proc/"$1"/task/*/stat; do
    policy=$(sed 's/^.*) //' "$t" 2>/dev/null | cut -d' ' -f39)
    if [ "$policy" = 1 ] || [ "$policy" = 2 ]; then return 0; fi
  done
  return 1
}

# The PipeWire daemon: a dummy driver (a timer) at 48 kHz and a quantum of
# 256, what pipewire-jack needs to make links itself, and module-rt for a
# real-time data thread where the machine allows it (nofail: not where not).
start_pipewire() {
  mkdir -m 700 "$pw_run"
  cat >"$pw_run/kcube-pipewire.conf" <<'EOF'
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    support.dbus = false
    link.max-buffers = 16
    default.clock.rate = 48000
    default.clock.quantum = 256
    default.clock.min-quantum = 256
    default.clock.max-quantum = 256
}
context.spa-libs = {
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt
        args = { rtportal.enabled = false rtkit.enabled = false }
        flags = [ ifexists nofail ]
    }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = metadata args = { metadata.name = default } }
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Freewheel-Driver
            priority.driver = 19000
            node.group = pipewire.freewheel
            node.freewheel = true
        }
    }
]
EOF
  env -u JACK_DEFAULT_SERVER XDG_RUNTIME_DIR="$pw_run" PIPEWIRE_RUNTIME_DIR="$pw_run" \
    pipewire -c "$pw_run/kcube-pipewire.conf" >"$1" 2>&1 &
  pw_pid=$!
  # Asked a second at a time for 30 s, while the daemon runs.
  local i
  for i in $(seq 30); do
    running_child "$pw_pid" || return 1
    if "${on_pipewire[@]}" "$probe" 1 2>/dev/null; then return 0; fi
  done
  return 1
}

start_jack "$tmp/jackd.log" "$probe" || { echo "$name: jackd did not start (its log is above)" >&2; exit 1; }
if ! start_pipewire "$tmp/pipewire.log"; then
  cat "$tmp/pipewire.log" >&2
  echo "$name: the PipeWire daemon did not start, or serves no JACK client (its log is above)" >&2
  exit 1
fi
if realtime "$pw_pid"; then pw_kind="real-time"; else pw_kind="not real-time (the machine refused it)"; fi

for i in $(seq "$busy"); do
  taskset -c "$cores" sh -c 'while :; do :; done' &
  busy_pids+=("$!")
done

# server_runs SERVER: fails, saying so, when the server has ended.
server_runs() {
  local pid=$jack_pid log=$tmp/jackd.log
  [ "$1" = jackd ] || { pid=$pw_pid; log=$tmp/pipewire.log; }
  running_child "$pid" && return 0
  tail -n 20 "$log" >&2
  echo "$name: the $1 server has ended (the end of its log is above)" >&2
  return 1
}

seed=1
sim_name="Kuvo Cube servers"
# run_one SERVER KIND LOG: a fresh emulator on SERVER, logging to LOG, and
# the program's KIND against it; sets secs to the seconds, fails when the
# transfer did not end. It runs in this shell (not in a command
# substitution), so that a stop ends what it started.
run_one() {
  local on=("${on_jackd[@]}") rc=0
  [ "$1" = jackd ] || on=("${on_pipewire[@]}")
  "${on[@]}" taskset -c "$cores" "$sim" --name "$sim_name" --seed "$seed" --log "$3" >"$tmp/sim.out" 2>"$tmp/sim.err" &
  sim_pid=$!
  if ! wait_for 30 grep -q ready "$tmp/sim.out"; then
    echo "$name: the emulator did not start on $1" >&2
    cat "$tmp/sim.err" >&2
    end_children "$sim_pid"
    sim_pid=""
    return 1
  fi
  XDG_CONFIG_HOME=$tmp/config-$RANDOM$RANDOM "${on[@]}" taskset -c "$cores" "$pace" "$2" "$seed" >"$tmp/pace.out" 2>"$tmp/pace.err" &
  pace_pid=$!
  wait "$pace_pid" || rc=$?
  pace_pid=""
  end_children "$sim_pid"
  sim_pid=""
  ((rc == 0)) || return 1
  secs=$(tail -n 1 "$tmp/pace.out")
}

# again KIND LOG: the presets asked for more than once, as the emulator
# logged the requests ("SECONDS < F0 00 01 05 01 00 02 00 CC 01 NN F7": CC 05
# a stored preset asked for, 09 one selected to be written; NN the slot):
# a receive's "N", a transmit's "WRITTEN READ_BACK".
again() {
  awk -v kind="$1" '
    function slot(h) { return (index("0123456789ABCDEF", substr(h, 1, 1)) - 1) * 16 + index("0123456789ABCDEF", substr(h, 2, 1)) - 1 }
    $2 == "<" && $3 == "F0" && $4 == "00" && $5 == "01" && $6 == "05" && $7 == "01" && $8 == "00" && $9 == "02" && $10 == "00" && $12 == "01" {
      n = slot($13)
      if ($11 == "09") { writing = 1; written[n]++ }
      else if ($11 == "05") { if (writing) readBack[n]++; else asked[n]++ }
    }
    END {
      for (n = 0; n < 100; n++) { a += asked[n] > 1; w += written[n] > 1; r += readBack[n] > 1 }
      if (kind == "receive") print a + 0; else print w + 0, r + 0
    }' "$2"
}

echo "bank transfers on two JACK servers side by side, seconds from Start to the transfer's end:"
echo "  jackd: dummy driver, 48000 Hz, 256 frames a period, $jack_kind"
echo "  PipeWire's JACK: dummy driver, 48000 Hz, a quantum of 256, $pw_kind"
if ((busy > 0)); then
  echo "  the program and the emulator on cores $cores, with $busy busy loops there"
else
  echo "  the program and the emulator on cores $cores, at rest (no busy loops)"
fi
echo "  the machine's load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s  %5s  %-8s  %8s  %s\n' kind round server seconds "presets asked for more than once"
: >"$tmp/all"
failed=0
for r in $(seq "$rounds"); do
  if ((r % 2)); then order="jackd pipewire"; else order="pipewire jackd"; fi
  for server in $order; do
    for kind in $kinds; do
      server_runs "$server" || exit 1
      log=$tmp/sim-$server-$kind-$r.log
      if ! run_one "$server" "$kind" "$log"; then
        failed=$((failed + 1))
        printf '%-8s  %5d  %-8s  %8s  (%s)\n' "$kind" "$r" "$server" failed "$(tail -n 1 "$tmp/pace.err" 2>/dev/null)"
        continue
      fi
      a=$(again "$kind" "$log")
      echo "$kind $server $secs $a" >>"$tmp/all"
      if [ "$kind" = receive ]; then
        detail="$a asked for again"
      else
        read -r w b <<<"$a"
        detail="$w written again, $b read back again"
      fi
      printf '%-8s  %5d  %-8s  %8.3f  %s\n' "$kind" "$r" "$server" "$secs" "$detail"
    done
  done
done
echo "  the machine's load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

stat() {  # stat KIND SERVER: "min median max"
  local v
  v=$(awk -v k="$1" -v s="$2" '$1 == k && $2 == s {print $3}' "$tmp/all")
  [ -n "$v" ] || { echo "- - -"; return; }
  printf '%s %s %s\n' "$(sort -g <<<"$v" | head -1)" "$(median <<<"$v")" "$(sort -g <<<"$v" | tail -1)"
}
# again_total KIND SERVER: of its runs, how many asked for a preset more than
# once, and how many presets they asked for more than once in all (a run that
# asks again often asks for the whole bank again, and takes much longer).
again_total() {
  awk -v k="$1" -v s="$2" '$1 == k && $2 == s {n += $4 + $5; runs += $4 + $5 > 0}
    END {printf "%d runs, %d presets\n", runs, n}' "$tmp/all"
}
if ((busy > 0)); then aim=2; else aim=1.25; fi
printf '%-8s  %-8s  %5s  %8s  %8s  %8s  %s\n' kind server runs min median max "asked for more than once in"
for kind in $kinds; do
  for server in jackd pipewire; do
    read -r lo med hi <<<"$(stat "$kind" "$server")"
    n=$(awk -v k="$kind" -v s="$server" '$1 == k && $2 == s' "$tmp/all" | wc -l)
    printf '%-8s  %-8s  %5d  %8s  %8s  %8s  %s\n' "$kind" "$server" "$n" "$lo" "$med" "$hi" "$(again_total "$kind" "$server")"
  done
  read -r _ jmed _ <<<"$(stat "$kind" jackd)"
  read -r _ pmed _ <<<"$(stat "$kind" pipewire)"
  if [ "$jmed" = - ] || [ "$pmed" = - ]; then
    echo "$kind: no ratio (a server has no run that ended)"
  else
    awk -v p="$pmed" -v j="$jmed" -v k="$kind" -v aim="$aim" 'BEGIN {
      printf "%s: PipeWire'"'"'s JACK takes %.3f x the time of jackd (medians; aimed for: %s x at the most)\n", k, p / j, aim
    }'
  fi
done
if ((failed > 0)); then
  echo "$name: $failed runs did not end (each is marked failed above)" >&2
  exit 1
fi
