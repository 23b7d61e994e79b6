#!/usr/bin/env bash
# Runs the Windows test programs under wine, each on a private Xvfb, all in one wine prefix that a
# test run creates once and removes at its end (a prefix takes 10-18 s and 1.3 GB to create).
#
#   wine_test.sh prefix <dir>                       create a fresh prefix in <dir>
#   wine_test.sh run <dir> <program.exe> [args...]  run a test program in it
#   wine_test.sh remove <dir>                       end its wine server and remove it
#
# Exits 77 (skipped) where wine, or for a 32-bit program wine's 32-bit part, is missing; a run
# passes when the program exits 0 and has printed its totals, since wine returns 0 for a 32-bit
# program it could not start. The runs of one prefix must not overlap: `wineserver -w` waits for
# every process of the prefix.
set -uo pipefail
readonly skipped=77
usage() {
    echo "usage: $0 prefix|remove <dir> | run <dir> <program.exe> [arguments...]" >&2
    exit 2
}
(($# >= 2)) || usage
mode=$1
dir=$2
shift 2

wine=${WINE:-$(command -v wine || true)}
wineserver=${WINESERVER:-$(command -v wineserver || true)}
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
    echo "wine is not installed: skipped (install-deps.sh --tests installs it)"
    exit $skipped
fi

# Nothing of the user's: a private prefix and home, no prompts to install Mono or Gecko, no menu
# entries written to the desktop, no debug channels on the output.
export WINEPREFIX=$dir/prefix
export HOME=$dir/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY WINEARCH WINELOADER

now() { date +%s.%N; }
seconds_since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.1f", end - start }'; }

case "$mode" in
prefix)
    rm -rf "$dir"
    mkdir -p "$HOME"
    start=$(now)
    # Without a display: nothing of the prefix's creation needs one.
    if ! "$wine" wineboot -i >"$dir/wineboot.log" 2>&1 || ! "$wineserver" -w; then
        cat "$dir/wineboot.log"
        echo "FAIL: wineboot could not create the prefix"
        exit 1
    fi
    echo "prefix created in $(seconds_since "$start") s: $(du -sh "$WINEPREFIX" | cut -f1)"
    exit 0
    ;;
remove)
    [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null
    rm -rf "$dir"
    exit 0
    ;;
run) (($# >= 1)) || usage ;;
*) usage ;;
esac

program=$1
shift
if [ ! -d "$WINEPREFIX" ]; then
    echo "no wine prefix in $dir (its creation was skipped): skipped"
    exit $skipped
fi
# The machine a PE file is built for: the 16 bits after "PE\0\0", whose offset lies at 0x3c.
pe_offset=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
machine=$(od -An -tx2 -j$((pe_offset + 4)) -N2 "$program" | tr -d ' ')
if [ "$machine" = 014c ]; then
    # Debian's wine runs 32-bit programs with the loader of wine32:i386 only.
    wine32_loader=${WINE32_LOADER:-/usr/lib/wine/wine}
    if [ ! -x "$wine32_loader" ]; then
        echo "wine's 32-bit part ($wine32_loader, Debian's wine32:i386) is missing: skipped"
        exit $skipped
    fi
fi

work=$(mktemp -d "$dir/run.XXXXXX")
xvfb_pid=
cleanup() {
    "$wineserver" -k 2>/dev/null
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server: Xvfb picks a free display and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log"
    echo "FAIL: Xvfb did not start"
    exit 1
fi
export DISPLAY=:$(head -n1 "$work/display")

start=$(now)
(cd "$work" && timeout -k 5 "${WINE_TEST_TIMEOUT:-120}" "$wine" "$program" "$@") \
    >"$work/output" 2>&1
code=$?
ran=$(seconds_since "$start")
# The exit code is the program's, modulo 256; the server ends once the prefix's last process has.
timeout -k 5 30 "$wineserver" -w
echo "wine ran $(basename "$program") in $ran s, exit code $code; its server ended $(seconds_since "$start") s after the start"
# The programs write through the C runtime's text mode: CR LF.
tr -d '\r' <"$work/output"
if ((code != 0)); then
    echo "FAIL: exit code $code"
    exit 1
fi
if ! tr -d '\r' <"$work/output" | grep -Eq '^Totals: [0-9]+ passed, 0 failed'; then
    echo "FAIL: the program ended with exit code 0 but did not print its totals"
    exit 1
fi
exit 0
