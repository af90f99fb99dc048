#!/usr/bin/env bash
# End-to-end: the emulator program and a small client exchange the identity
# request and reply, an edit-buffer request and its dump, a stored-preset
# request and its dump, and a write with its acknowledgement, over a JACK
# server whose link, as the emulator's faults make it, loses the first
# identity request and the first edit-buffer dump (the client asks again, and
# the emulator's log tells both losses); then the emulator left to choose its
# MIDI system says which one it took and nothing else. Exits 77 (skipped) when
# no JACK server is reachable.
# usage: e2e.sh <kcube-unitsim> <kcube-unitsim-client> <kcube-jack-probe> <scratch folder>
set -u
sim=$1 client=$2 probe=$3 tmp=$4
mkdir -p "$tmp"
export KCUBE_MIDI_API=jack JACK_NO_START_SERVER=1

if ! "$probe" 2>/dev/null; then
  echo "no JACK server reachable: skipped"
  exit 77
fi

name="Kuvo Cube [e2e $$]"
rm -f "$tmp/sim.log" "$tmp/state.txt" "$tmp/sim.out"
"$sim" --name "$name" --seed 7 --log "$tmp/sim.log" --state-out "$tmp/state.txt" --timeout 60 \
  --fault lose-only=7E --fault lose=1 --fault only=0B --fault drop=1 \
  >"$tmp/sim.out" 2>"$tmp/sim.err" &
pid=$!
# Whether the emulator runs on as this script's child: only then is $pid sure
# to be it, as the id of a child that ended (and was reaped) may be another
# process's. Only then is it signalled.
emulator_runs() {
  local job
  for job in $(jobs -rp); do [ "$job" != "$pid" ] || return 0; done
  return 1
}
stop() { emulator_runs && kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
trap stop EXIT

for _ in $(seq 100); do
  grep -q ready "$tmp/sim.out" 2>/dev/null && break
  emulator_runs || break
  sleep 0.1
done
if ! grep -q ready "$tmp/sim.out"; then
  echo "emulator did not start:"; cat "$tmp/sim.err"; exit 1
fi

if ! timeout 60 "$client" --name "$name" --seed 7 >"$tmp/client.out"; then
  echo "client failed:"; cat "$tmp/client.out"; echo "emulator log:"; cat "$tmp/sim.log"; exit 1
fi
cat "$tmp/client.out"

emulator_runs && kill -TERM "$pid"
for _ in $(seq 100); do emulator_runs || break; sleep 0.1; done
emulator_runs && { echo "emulator did not stop on SIGTERM"; exit 1; }
wait "$pid"; rc=$?
trap - EXIT
[ "$rc" -eq 0 ] || { echo "emulator exited with $rc"; exit 1; }

fail=0
expect_log() { grep -qF "$1" "$tmp/sim.log" || { echo "emulator log lacks: $1"; fail=1; }; }
expect_log "< F0 7E 7F 06 01 F7"
expect_log "< F0 00 01 05 01 00 02 00 0A F7"
expect_log "< F0 00 01 05 01 00 02 00 05 01 07 F7"
expect_log "< F0 00 01 05 01 00 02 00 09 01 2A F7"
expect_log "> F0 00 01 05 01 00 02 00 11 F7"
# The first identity request never reached the unit, and the first
# edit-buffer dump never went out: each is logged as lost, not as received or
# sent.
first_identity=$(grep -m1 -F "F0 7E 7F 06 01 F7" "$tmp/sim.log")
[[ "$first_identity" == *" lost-in F0 7E 7F 06 01 F7" ]] ||
  { echo "the first identity request is not logged as lost: $first_identity"; fail=1; }
expect_log " lost-out F0 00 01 05 01 00 02 00 0B 02 "
[ "$(grep -c " > F0 00 01 05 01 00 02 00 0B 02 " "$tmp/sim.log")" -ge 1 ] ||
  { echo "no edit-buffer dump went out after the lost one"; fail=1; }
written=$(tail -n 1 "$tmp/client.out")
grep -qxF "$written" "$tmp/state.txt" || { echo "state file lacks the written preset: $written"; fail=1; }
grep -qx "kcube-unitsim: MIDI over JACK" "$tmp/sim.out" || { echo "emulator did not say it uses JACK"; fail=1; }

# Left to choose, the emulator takes ALSA where the machine has a sequencer,
# else JACK, and says which; a missing sequencer is no failure to print.
env -u KCUBE_MIDI_API "$sim" --name "$name auto" --timeout 0.5 --log "$tmp/auto.log" \
  >"$tmp/auto.out" 2>"$tmp/auto.err" || { echo "emulator without a choice failed:"; cat "$tmp/auto.err"; fail=1; }
grep -qx "kcube-unitsim: MIDI over \(ALSA\|JACK\)" "$tmp/auto.out" ||
  { echo "emulator without a choice did not say which system it uses:"; cat "$tmp/auto.out"; fail=1; }
[ -s "$tmp/auto.err" ] && { echo "emulator without a choice wrote to standard error:"; cat "$tmp/auto.err"; fail=1; }
exit $fail
