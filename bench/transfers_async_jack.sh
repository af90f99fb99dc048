#!/usr/bin/env bash
# Whole bank transfers on an asynchronous JACK server: a dummy server of its
# own that does not wait for late clients (no --sync, 256 frames a period, as
# a desktop runs one), the unit emulator on it, and the whole program in
# kcube-transfer-rounds, which per round receives the unit's user bank and
# transmits a bank that differs from it in every slot, checks every slot of
# both, and counts the items asked for or written more than once and the
# transfers that stopped (an answer lost twice) and were started again with
# Start, as a user would. A client
# late for its cycle on such a server may lose or repeat MIDI; a busy machine
# (a build running beside it) makes that likelier.
#
# usage: bench/transfers_async_jack.sh [BUILD_DIR] [ROUNDS]    (defaults: build, 1)
#
# It prints a line per round and the totals, and ends with 0 only when every
# slot of every round was right. The server is named after
# $JACK_DEFAULT_SERVER with "-transfers" added; as root it runs in a /dev/shm
# of its own (libjack keys client sockets by name there), so a JACK server
# and clients that tests use at the same time are not disturbed.
set -euo pipefail
if [ "$(id -u)" -eq 0 ] && [ -z "${KCUBE_ROUNDS_OWN_SHM:-}" ] && unshare --mount true 2>/dev/null; then
  exec env KCUBE_ROUNDS_OWN_SHM=1 unshare --mount sh -c \
    'mount -t tmpfs tmpfs /dev/shm || echo "warning: /dev/shm is shared with the rest of the machine"; exec "$0" "$@"' "$0" "$@"
fi
source "$(dirname "$0")/script_helpers.sh"
build=${1:-build}
rounds=${2:-1}
rounds_prog=$build/tests/app/kcube-transfer-rounds
probe=$build/tools/jackprobe/kcube-jack-probe
for f in "$rounds_prog" "$probe"; do
  [ -x "$f" ] || { echo "transfers_async_jack: $f not built (cmake --build $build --target kcube-transfer-rounds kcube-jack-probe)" >&2; exit 2; }
done
command -v jackd >/dev/null || { echo "transfers_async_jack: no jackd" >&2; exit 2; }

tmp=$(mktemp -d)
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-default}-transfers
export JACK_NO_START_SERVER=1 QT_QPA_PLATFORM=offscreen KCUBE_TEST_TMP=$tmp

jack_pid=""
stop() {
  stop_all "$jack_pid"
  rm -rf "$tmp"
}
trap stop EXIT

start_jack "$tmp/jackd.log" "$probe" || { echo "transfers_async_jack: jackd did not start" >&2; exit 1; }
"$rounds_prog" "$rounds" 2> >(grep -v -e "^QStandardPaths" -e "^This plugin does not support" >&2)
