#!/bin/sh
# Runs a private D-Bus bus for the connectivity tests until this script's standard input closes
# (the test that started it is gone) or it is told to stop:  run-bus.sh <socket path> <log file>
# The test uses it as its system bus and starts python3-dbusmock's NetworkManager on it.
set -u
dbus-daemon --session --nofork --nopidfile --address="unix:path=$1" >"$2" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid; exit 0' TERM INT
cat >/dev/null
kill $pid 2>/dev/null
wait $pid
