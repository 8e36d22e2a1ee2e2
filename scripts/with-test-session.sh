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
status=0
"$@" || status=$?
rm -rf "$session_home" "$runtime_dir"
exit $status
