#!/usr/bin/env bash
# run_example.sh KELDRIND EXAMPLE PATTERN [EARLIER_EXAMPLE]
#
# An example prints PATTERN, also when it is run again, and gives up if there is no server.
source "$(dirname "$0")/../harness/keldrind.sh"
readonly keldrind=$1 example=$2 expected=$3 earlier_example=${4:-}

start_keldrind "$keldrind"
[[ -z $earlier_example ]] || "$earlier_example" "$server"
expect_output "$expected" "$example" "$server"
expect_output "$expected" "$example" "$server"

# The server listens on one loopback address only.
status=0
message=$("$example" "127.0.0.2:${server##*:}" 2>&1) || status=$?
[[ $status == 1 && $message == *"is keldrind running"* ]] ||
  fail "without a server it ended with status $status: $message"
