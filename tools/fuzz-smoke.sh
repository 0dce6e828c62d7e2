#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one for a
# bounded time, starting from a copy of its seed corpus. Exits non-zero when
# the build fails or any fuzzer finds a crash, a sanitizer report, a failed
# check, a leak or a timeout.
#
#   tools/fuzz-smoke.sh [seconds per fuzzer, default 20]
#
# Environment: FUZZ_JOBS (build parallelism, default 2), FUZZ_KEEP=1 keeps
# the work directory with the grown corpora and any crash input.
set -euo pipefail

seconds="${1:-20}"
jobs="${FUZZ_JOBS:-2}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_parse fuzz_format

work="$(mktemp -d "${TMPDIR:-/tmp}/flinear-fuzz.XXXXXX")"
if [[ "${FUZZ_KEEP:-0}" != 1 ]]; then
    trap 'rm -rf "$work"' EXIT
fi

declare -A max_len=([parse]=600 [format]=7)
status=0
for name in parse format; do
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    cp fuzz/corpus/"$name"/* "$work/$name/corpus/"
    echo "== fuzz_$name: ${seconds}s"
    if ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build/fuzz/fuzz/fuzz_$name" \
            -max_total_time="$seconds" -max_len="${max_len[$name]}" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" \
            "$work/$name/corpus" >"$work/$name/log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done' "$work/$name/log" || true
    else
        status=1
        echo "fuzz_$name FAILED; last lines of its log:" >&2
        tail -n 40 "$work/$name/log" >&2
        for artifact in "$work/$name/artifacts"/*; do
            [[ -e "$artifact" ]] || continue
            echo "input $(basename "$artifact") (base64): $(base64 -w0 "$artifact")" >&2
        done
    fi
done
exit "$status"
