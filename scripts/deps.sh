#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
          libicu-dev libglib2.0-dev qt6-base-dev libqt6svg6 libgl-dev fonts-dejavu-core uuid-dev
          libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-randr0-dev libxcb-keysyms1-dev
          libxcb-xkb-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-res0-dev libxcb-xinerama0-dev
          libxcb-xfixes0-dev libxcb-shape0-dev libxcb-record0-dev libxcb-composite0-dev
          xvfb xserver-xephyr openbox icewm x11-xserver-utils xcompmgr picom xfwm4 dbus-daemon xterm jq)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
