# Sourced by the checks that wait on another process (Wine and its registry, an installer that
# runs on after its first process has gone). poll_until SECONDS COMMAND... runs COMMAND until it
# succeeds or SECONDS have passed, a short pause between tries, and returns its last status: a
# loaded machine makes such a check slower, never wrong, and what never comes still ends it.
poll_until() {
  local seconds="$1" status
  shift
  local deadline=$((SECONDS + seconds))
  while :; do
    status=0
    "$@" || status=$?
    if [ "$status" -eq 0 ] || [ "$SECONDS" -ge "$deadline" ]; then return "$status"; fi
    sleep 0.2
  done
}
