#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Run as root (or via sudo).
set -euo pipefail
packages=(
    cmake ninja-build g++ clang libclang-rt-dev clang-format python3
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-ipafont-gothic fonts-dejavu-core fontconfig
    libxcb1-dev
    xvfb xauth x11-utils libx11-dev libxtst-dev libxfixes-dev
    openbox xfwm4 icewm metacity twm dbus-daemon
    binutils-mingw-w64-x86-64 desktop-file-utils valgrind
    weston qt6-wayland sway grim libwayland-dev pkg-config
    dpkg-dev file lintian appstream
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
