#!/bin/sh
# Runs the test XMPP server in the foreground with the configuration given, until this script's
# standard input closes (the test that started it is gone) or it is told to stop.
set -u
prosody --config "$1" -F >"$2" 2>&1 &
pid=$!
trap 'kill -CONT $pid 2>/dev/null; kill $pid 2>/dev/null; wait $pid; exit 0' TERM INT
cat >/dev/null
kill -CONT $pid 2>/dev/null
kill $pid 2>/dev/null
wait $pid
