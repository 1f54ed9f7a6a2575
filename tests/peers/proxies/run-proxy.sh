#!/bin/sh
# Runs a proxy daemon of the tests in the foreground until this script's standard input closes
# (the test that started it is gone) or it is told to stop:
#   run-proxy.sh <hosts file> <log file> <program> [arguments...]
# The daemon looks host names up in the given hosts file only (Debian's libnss-wrapper,
# preloaded), so that it resolves the test's host names to loopback: the hub sends no loopback
# address through a proxy, only names. Its configuration and log are files of the test too.
# Nothing of the machine's own configuration changes, and no namespace or privilege is needed.
#   run-proxy.sh --resolve <hosts file> <name>
# prints what the daemon would find for the name, and fails when the look-up cannot be redirected.
set -u
preload="libnss_wrapper.so${LD_PRELOAD:+ $LD_PRELOAD}"
if [ "$1" = "--resolve" ]; then
    exec env LD_PRELOAD="$preload" NSS_WRAPPER_HOSTS="$2" getent hosts "$3"
fi
hosts=$1
log=$2
shift 2
env LD_PRELOAD="$preload" NSS_WRAPPER_HOSTS="$hosts" "$@" >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid; exit 0' TERM INT
cat >/dev/null
kill $pid 2>/dev/null
wait $pid
