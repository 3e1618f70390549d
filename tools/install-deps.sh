#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, when missing.
set -euo pipefail
packages=(
  g++ clang cmake ninja-build pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libcairo2-dev libpango1.0-dev libfontconfig-dev
  libxml2-dev libcurl4-openssl-dev libpng-dev zlib1g-dev libcrypto++-dev libchm-dev
  liborcus-dev libfreexl-dev
  fonts-dejavu-core fonts-liberation2 fonts-open-sans
  xvfb xauth xdotool
  # A small window manager and a window's place on the screen: the display tests resize a
  # window as a user does.
  openbox x11-utils
  # Keyboard layouts switched with setxkbmap and keys pressed through the X server's test extension.
  x11-xkb-utils libxtst-dev
  # localedef and the locale sources: the tests run under the locales of users (test.sh).
  locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
