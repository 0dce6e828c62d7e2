#!/bin/sh
# A program run in a scratch copy of the Wine prefix changes the user's
# settings there and nowhere else; the copy is gone afterwards, and the
# program's exit status is the run's. A program that fails without a word
# is named, with its status and Wine's own messages.
#
#   emulator_scratch_test.sh WINE_RUN PREFIX PROGRAM_THAT_CANNOT_START
set -u

wine_run=$1
# A copy of the tests' prefix of our own: the scratch copies that other
# tests make at the same time must not count as left.
prefix=$2.scratch-test
rm -rf "$prefix" "$prefix".scratch.*
mkdir "$prefix" && "$wine_run" "$2" --copy "$prefix" || exit 1
trap '"$wine_run" "$prefix" --remove; rm -f "$prefix.lock"' EXIT
key='HKCU\Control Panel\International'
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# The value that the scratch run sets must differ from the prefix's own.
mark="scratch-$$"
printf 'reg add "%s" /v sDecimal /t REG_SZ /d %s /f >nul\r\nreg query "%s" /v sDecimal\r\n' \
    "$key" "$mark" "$key" >"$prefix/drive_c/change-settings.bat"
inside=$("$wine_run" "$prefix" --scratch cmd /c 'C:\change-settings.bat' 2>&1)
case $inside in
*"$mark"*) ;;
*) fail "the scratch run could not change its settings: $inside" ;;
esac
outside=$("$wine_run" "$prefix" reg query "$key" /v sDecimal 2>&1)
case $outside in
*"$mark"*) fail "the scratch run changed the prefix's settings: $outside" ;;
*sDecimal*) ;;
*) fail "the prefix's settings cannot be read: $outside" ;;
esac

status=0
said=$("$wine_run" "$prefix" --scratch cmd /c exit 3 2>&1) || status=$?
[ "$status" -eq 3 ] || fail "the scratch run's exit status is $status, not the program's 3"
# A program that fails without a word on its standard error is named, with
# its status.
case $said in
*"wine-run: cmd ended with status 3"*) ;;
*) fail "a program that failed without a message is not named with its status: $said" ;;
esac

# A program that Wine cannot start gets Wine's own message.
status=0
said=$("$wine_run" "$prefix" "$3" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "a program without its library ended with status 0"
case $said in
*"err:module:import_dll Library "*"absent_library.dll"*"not found"*"ended with status $status"*) ;;
*) fail "a program that Wine cannot start is not shown with Wine's message and its status: $said" ;;
esac
# Wine's messages stay out of the way of a program that speaks for itself:
# here cmd, whose child cannot start.
status=0
said=$("$wine_run" "$prefix" cmd /c "echo said>&2 & $(printf %s "$3" | sed 's|^/|Z:/|; s|/|\\\\|g')" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "cmd ended with status 0, though its program could not start"
[ "$(printf %s "$said" | tr -d '\r\n ')" = said ] ||
    fail "Wine's messages are shown beside the program's own, or the program's are lost: $said"

# A failed Wine step shows Wine's output and its status: here the start of
# a new prefix, with a wineboot that fails.
fake_wine=$(mktemp -d) && printf '#!/bin/sh\necho "no boot today" >&2\nexit 7\n' >"$fake_wine/wineboot" &&
    chmod +x "$fake_wine/wineboot" || exit 1
status=0
said=$(PATH="$fake_wine:$PATH" "$wine_run" "$fake_wine/prefix" cmd /c exit 0 2>&1) || status=$?
rm -rf "$fake_wine"
[ "$status" -eq 7 ] || fail "a failed wineboot gives status $status, not its 7"
case $said in
*'"wineboot -i" failed with status 7'*"no boot today"*) ;;
*) fail "a failed wineboot is not shown with its output and status: $said" ;;
esac

# The copy's Wine server keeps its socket in a directory of its own, which
# goes with the copy: a later copy never meets this one's server.
server_directory=$("$wine_run" "$prefix" --scratch cmd /c 'type Z:%WINEPREFIX:/=\%\wineserver' 2>&1 | tr -d '\r\n')
case $server_directory in
wine-*)
    [ "$server_directory" = "$(cat "$prefix/wineserver" 2>/dev/null)" ] &&
        fail "the scratch copy shares the prefix's server directory $server_directory"
    [ -e "${TMPDIR:-/tmp}/$server_directory" ] && fail "the scratch copy's server directory is left: $server_directory"
    ;;
*) fail "the scratch copy names no server directory of its own: $server_directory" ;;
esac

for left in "$prefix".scratch.*; do
    [ -e "$left" ] && fail "a scratch copy is left: $left"
done

[ "$failures" -eq 0 ] && echo "emulator scratch prefix: 1 passed, 0 failed" && exit 0
echo "emulator scratch prefix: 0 passed, 1 failed"
exit 1
