#!/usr/bin/env bash
# Installs the packages Vexlo needs to build, run and test on Debian 12 / Ubuntu, when they are missing.
#   scripts/install-deps.sh          build and run
#   scripts/install-deps.sh --test   also everything the test suites need
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++
  qt6-base-dev qt6-websockets-dev libgl-dev libsqlite3-dev libssl-dev libqrencode-dev qtkeychain-qt6-dev
  libx11-dev libxi-dev libxtst-dev libxcb1-dev
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    xvfb xauth xclip xdotool x11-utils x11-xkb-utils openbox
    pulseaudio pulseaudio-utils alsa-utils
    dbus dbus-x11 gnome-keyring libsecret-tools
    python3 python3-aiohttp python3-pil python3-pytest
    python3-asyncpg python3-aiosmtplib python3-aiosmtpd postgresql-15
    g++-mingw-w64-x86-64 wine wine64
    zbar-tools clang-format openssl
    clang-14 libclang-rt-14-dev
    chromium
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
