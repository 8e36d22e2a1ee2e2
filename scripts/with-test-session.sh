#!/usr/bin/env bash
# Runs a command under a private virtual X server and session bus, with an unlocked Secret Service.
set -euo pipefail

if [[ "${VEXLO_IN_TEST_SESSION:-}" != "1" ]]; then
  export VEXLO_IN_TEST_SESSION=1
  # Always a private X server: the tests own its clipboard and keyboard, never the user's desktop.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" dbus-run-session -- "$0" "$@"
fi

session_home=$(mktemp -d)
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
export HOME="$session_home" XDG_RUNTIME_DIR="$runtime_dir" XDG_DATA_HOME="$session_home/.local/share"
# The keyring daemon stays in the background for the bus's lifetime; the password unlocks its login
# collection without a prompt.
printf 'vexlo-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# A private sound server whose only output is a null sink, so that sound tests can record what was played
# (from "null.monitor"). Without PulseAudio the tests that need it skip; nothing else depends on it.
sound_pid=""
if command -v pulseaudio >/dev/null 2>&1; then
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr --log-level=error \
    -L module-null-sink -L module-native-protocol-unix >/dev/null 2>&1 &
  sound_pid=$!
  for _ in $(seq 1 50); do
    if pactl info >/dev/null 2>&1; then
      # Named explicitly: suites give their programs private runtime folders.
      export VEXLO_TEST_SOUND_SINK=null PULSE_SERVER="unix:$runtime_dir/pulse/native"
      break
    fi
    sleep 0.1
  done
fi
status=0
"$@" || status=$?
if [[ -n "$sound_pid" ]]; then
  kill "$sound_pid" 2>/dev/null || true
  wait "$sound_pid" 2>/dev/null || true
fi
rm -rf "$session_home" "$runtime_dir"
exit $status
