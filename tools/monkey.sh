#!/usr/bin/env bash
# A monkey run of the built program in Xvfb, for any seed and length.
#
#   tools/monkey.sh BUILD_DIR [--seed N] [--seconds S] [--actions N] [--verbose]
#
# BUILD_DIR is a configured and built tree, e.g. build/release or build/asan,
# or build/windows: its flinear.exe then runs under Wine, in a Wine prefix
# prepared in the build tree on first use. Without --seed the run takes a new
# seed; it prints the seed first, and when a rule of the program breaks, the
# last 30 actions and the command that replays them. Exits with 0 when
# nothing broke. FLINEAR_TEST_TIME_SCALE multiplies its time limits (for a
# machine under load).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ $# -lt 1 || ! ( -x "$1/app/flinear" || -f "$1/app/flinear.exe" ) ]]; then
    sed -n '2,12s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
shift

# The same German locale as the tests, compiled into the build tree.
locales="$build/monkey-locales"
cmake -DOUTPUT="$locales" -P "$root/tests/compile_locales.cmake"
export LOCPATH="$locales"

if [[ -f "$build/app/flinear.exe" ]]; then
    probe="$build/tests/win32/window_probe.exe"
    if [[ ! -f "$probe" ]]; then
        echo "monkey.sh: $probe is missing: build the Windows tree with its tests" >&2
        exit 2
    fi
    export FLINEAR_WINDOW_PROBE="$probe"
    template="$build/monkey-wine-template"
    if [[ ! -f "$template/system.reg" ]]; then
        python3 "$root/tests/win32/flinear_wine_e2e.py" prepare "$template"
    fi
    exec python3 "$root/tests/e2e/flinear_monkey.py" "$build/app/flinear.exe" --wine "$template" "$@"
fi

# The program ends through the exit sequence, which leaves the toolkit's
# caches to the system: leak reports would mask the exit code.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

exec python3 "$root/tests/e2e/flinear_monkey.py" "$build/app/flinear" "$@"
