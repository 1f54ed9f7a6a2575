#!/bin/sh
# Runs Debian's coturn in the foreground with the configuration file given, its log to the file
# given, until this script's standard input closes (the test that started it is gone) or it is
# told to stop. No system service is involved.
set -u
turnserver -c "$1" >"$2" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid; exit 0' TERM INT
cat >/dev/null
kill $pid 2>/dev/null
wait $pid
