#!/bin/sh
# Runs a proxy daemon of the tests in the foreground until this script's standard input closes
# (the test that started it is gone) or it is told to stop:
#   run-proxy.sh <hosts file> <log file> <program> [arguments...]
# The daemon runs in a mount namespace of its own in which /etc/hosts is the given file, so that
# it resolves the test's host names to loopback: the hub sends no loopback address through a
# proxy, only names. Nothing of the machine's own configuration changes.
set -u
hosts=$1
log=$2
shift 2
if [ "$(id -u)" -eq 0 ]; then
    set -- unshare --mount --propagation private sh -c 'mount --bind "$0" /etc/hosts && exec "$@"' "$hosts" "$@"
else
    set -- unshare --mount --map-root-user --propagation private sh -c 'mount --bind "$0" /etc/hosts && exec "$@"' "$hosts" "$@"
fi
"$@" >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid; exit 0' TERM INT
cat >/dev/null
kill $pid 2>/dev/null
wait $pid
