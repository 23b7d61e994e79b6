#!/usr/bin/env bash
# Installs the Debian packages that building and running the program need; with --tests, also
# what only the tests and benchmarks need (window managers, compositors, valgrind, lintian, the
# sanitizers' compiler, mingw-w64 and wine for the Windows builds, ...). Run as root (or via sudo).
set -euo pipefail
usage() {
    echo "usage: $0 [--tests]" >&2
    exit 2
}
with_tests=false
for argument in "$@"; do
    case "$argument" in
    --tests) with_tests=true ;;
    *) usage ;;
    esac
done
# Building, packaging and running: the compiler, Qt with its Wayland plugin, the caption's face.
packages=(
    cmake ninja-build g++
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-wayland
    fonts-ipafont-gothic fontconfig libfontconfig-dev
    libxcb1-dev libx11-dev
    dpkg-dev file
)
if $with_tests; then
    packages+=(
        clang libclang-rt-dev clang-format lld python3
        fonts-dejavu-core
        xvfb xauth x11-utils libxtst-dev libxfixes-dev
        openbox xfwm4 icewm metacity twm dbus-daemon dbus-x11
        binutils-mingw-w64-x86-64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
        wine wine64 wine32:i386
        desktop-file-utils valgrind
        weston sway grim libwayland-dev pkg-config
        mutter pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools
        gstreamer1.0-plugins-base librsvg2-common kwin-wayland kwin-style-breeze
        lintian appstream
    )
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
# wine32 comes from the i386 architecture: wine runs 32-bit Windows programs with it alone.
if $with_tests && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
