# Helpers of the measuring scripts of bench/ (sourced, not run).

# stop_all PID...: ends each process given (empty ones are skipped), one
# after the other, and waits for it.
stop_all() {
  for p in "$@"; do
    [ -n "$p" ] || continue
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# start_jack LOG PROBE: starts a dummy JACK server (no sound card) under the
# name in $JACK_DEFAULT_SERVER, its output to LOG, sets jack_pid and waits
# until the server answers PROBE (the build's kcube-jack-probe); false, with
# the log on standard error, when it does not.
start_jack() {
  JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -t 5000 -d dummy -r 48000 -p 256 >"$1" 2>&1 &
  jack_pid=$!
  "$2" 10 2>/dev/null || { cat "$1" >&2; return 1; }
}
