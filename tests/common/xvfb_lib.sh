# Shared by the scripts that drive a demo on the X server xvfb-run started: the demo
# runs in the background writing its log, and the steps wait on that log.
# Source it, then call xvfb_start.

# xvfb_start LOG STDERR DEMO [ARGS...]: starts the demo; sets log, err and pid.
xvfb_start() {
  log=$1
  err=$2
  shift 2
  : >"$log"
  "$@" >"$log" 2>"$err" &
  pid=$!
}
fail() { echo "FAIL: $*"; echo "--- log"; cat "$log"; echo "--- stderr"; tail -20 "$err"; kill $pid 2>/dev/null; exit 1; }
# wait_for PATTERN: until the log has a matching line (10 s at most).
wait_for() {
  for _ in $(seq 1 200); do
    grep -q -- "$1" "$log" && return 0
    kill -0 $pid 2>/dev/null || fail "demo ended while waiting for '$1'"
    sleep 0.05
  done
  fail "no '$1'"
}
count() { grep -c -- "$1" "$log"; }
# wait_count PATTERN N: until the log has N matching lines.
wait_count() {
  for _ in $(seq 1 200); do
    [[ $(count "$1") -ge $2 ]] && return 0
    sleep 0.05
  done
  fail "fewer than $2 '$1'"
}
# focus_window NAME: gives the first window of that name the keyboard.
focus_window() {
  wid=$(xdotool search --name "$1" | head -1)
  [ -n "$wid" ] || fail "window not found"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}
