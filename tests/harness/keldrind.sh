# shellcheck shell=bash
# For tests that are scripts: a scratch folder and a keldrind, which both end with the script.
set -euo pipefail

scratch=$(mktemp -d)
export ZELTO_HOME=$scratch/home
trap 'stop_keldrind; rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# start_keldrind PROGRAM: starts it on a free port, and sets `server` to its HOST:PORT.
start_keldrind() {
  coproc KELDRIND { exec "$1" --data "$scratch/data" --listen 127.0.0.1:0; }
  read -r _ _ server <&"${KELDRIND[0]}"
}

stop_keldrind() {
  local pid=${KELDRIND_PID:-}
  [[ -z $pid ]] || { kill "$pid" && wait "$pid"; }
}

# expect_output PATTERN COMMAND...: the command succeeds and prints a line that matches.
expect_output() {
  local pattern=$1 output
  shift
  output=$("$@") || fail "$* ended with status $?: $output"
  grep -q -- "$pattern" <<<"$output" || fail "$* did not print '$pattern', but: $output"
}
