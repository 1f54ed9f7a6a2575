#!/bin/sh
# Runs a user-mode PulseAudio server in the foreground with the configuration script given (null
# sinks and sources, a native socket in $PULSE_RUNTIME_PATH), until this script's standard input
# closes (the test that started it is gone) or it is told to stop. No system service is involved.
set -u
# Each test's server is its own: it must not meet another test's on a session bus that D-Bus
# would find through the shared virtual display, where the second server would refuse to start.
env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: \
    pulseaudio --daemonize=no --exit-idle-time=-1 -n -F "$1" --disable-shm=yes --use-pid-file=no \
    --log-target=stderr --log-level=notice >"$2" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid; exit 0' TERM INT
cat >/dev/null
kill $pid 2>/dev/null
wait $pid
