#!/usr/bin/env bash
# The player's X11 window under a virtual X server of the test's own: a tap of the left button
# reaches the game as a touch; the window manager's close ends the player as a quit does; a
# connection killed (as `xkill -id` does) or a server that goes away ends it in order with one
# line and status 1. Each end runs the lifecycle's termination and saves the profile.
# Usage: PlayerWindowTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
CLIENT="$(cd "$(dirname "$0")" && pwd)/WindowClient.py"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}
if ! command -v Xvfb >/dev/null; then
    echo "skip: Xvfb is not installed (scripts/install-deps installs xvfb)"; exit 0
fi

# The default game played at once, without the first-level hint's popup.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json"
game_data "$TOOL" "$WORK/sources" "$MANAGED" "$WORK/good/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/good/Data/Managed"

# start_server: a virtual X server on a free display, ready once it has written its number;
# sets DISPLAY and SERVER (its process).
start_server() {
    rm -f "$WORK/displayfd" && mkfifo "$WORK/displayfd"
    Xvfb -displayfd 3 -screen 0 1280x1280x24 -nolisten tcp 3>"$WORK/displayfd" >>"$WORK/xvfb.log" 2>&1 &
    SERVER=$!
    local number=""
    read -r number <"$WORK/displayfd"
    if [ -z "$number" ]; then
        echo "skip: the virtual X server did not start"; cat "$WORK/xvfb.log"; exit 0
    fi
    export DISPLAY=":$number"
}

# play NAME ACTION [PLAYER ARGS...]: runs the player in a window with a fresh user folder, waits
# for its window, does ACTION (a shell command) and reads the rest of its output; STATUS is its
# exit status, $WORK/NAME.log its output. A player that does not end within ten minutes (a loaded
# machine runs a sanitizer build slowly) is killed and fails.
play() {
    local name=$1 action=$2 line
    shift 2
    rm -rf "$WORK/$name-user"
    : >"$WORK/$name.log"
    coproc RUN { VANTU_USER_ROOT="$WORK/$name-user" exec "$PLAYER" --window --frame-time 0.02 "$@" "$WORK/good" 2>&1; }
    local pid=$RUN_PID out=${RUN[0]}
    while IFS= read -r line <&"$out"; do
        printf '%s\n' "$line" >>"$WORK/$name.log"
        [[ $line == "An X11 window of"* ]] && break
    done
    eval "$action"
    # The output ends as the player exits, a moment before its process is gone: only output that
    # goes on for the whole time is a player that does not end.
    timeout 600 cat <&"$out" >>"$WORK/$name.log"
    if [ $? = 124 ]; then
        kill -KILL "$pid"; fail "$name: the player did not end"
    fi
    wait "$pid"
    STATUS=$?
}

# check NAME STATUS: the run ended with STATUS after the lifecycle's termination, saved the
# profile and reported nothing from the sanitizers or Xlib's own handlers.
check() {
    local name=$1 status=$2 log="$WORK/$1.log"
    if [ "$STATUS" != "$status" ]; then
        fail "$name: status $STATUS, expected $status"; tail -30 "$log"; return 1
    fi
    if ! grep -qxF -- "-> applicationWillTerminate()" "$log"; then
        fail "$name: no termination"; tail -30 "$log"; return 1
    fi
    if ! grep -qa "Profile\." "$WORK/$name-user/Library/Preferences/UserDefaults" 2>/dev/null; then
        fail "$name: the profile was not saved"; return 1
    fi
    if grep -qE "Sanitizer|runtime error|X connection to|Native Crash|SIGABRT" "$log"; then
        fail "$name: a fault was reported"; grep -E "Sanitizer|runtime error|X connection|Native Crash|SIGABRT" "$log"
        return 1
    fi
}

start_server
# Frame pixel (200, 400) of the 640x1136 window is point (100, 200) of the engine view: the
# game's touch logger reports it in screen pixels, origin bottom left.
play tap 'python3 "$CLIENT" tap 200 400' --frames 300
check tap 0 && if ! grep -qF "TouchLogger: finger 0 began at (200, 736)" "$WORK/tap.log" ||
    ! grep -qF "TouchLogger: finger 0 ended at (200, 736)" "$WORK/tap.log"; then
    fail "tap: no touch"; grep "TouchLogger" "$WORK/tap.log"
else
    echo "ok   tap"
fi

# The window's sound: where no card or sound server opens, one line says it is off, and the
# sound library prints nothing of its own.
sound_off=$(grep -c "vantu-player: no sound card or sound server opened: the sound is off" "$WORK/tap.log")
if grep -q "^ALSA lib" "$WORK/tap.log" || [ "$sound_off" -gt 1 ]; then
    fail "sound: the sound library's lines or more than one line"; grep -E "^ALSA|sound" "$WORK/tap.log"
elif ! ls /dev/snd/pcmC* >/dev/null 2>&1 && ! ls "${XDG_RUNTIME_DIR:-/nonexistent}"/pulse "${XDG_RUNTIME_DIR:-/nonexistent}"/pipewire-0 >/dev/null 2>&1 &&
    [ "$sound_off" != 1 ]; then
    fail "sound: no line saying the sound is off"
else
    echo "ok   sound"
fi

play close 'python3 "$CLIENT" close'
check close 0 && echo "ok   close"

lost="vantu-player: the connection to the X display \"$DISPLAY\" was lost: the player ends"
play kill 'python3 "$CLIENT" kill'
if check kill 1; then
    if [ "$(grep -cxF -- "$lost" "$WORK/kill.log")" != 1 ]; then
        fail "kill: not one line \"$lost\""; tail -20 "$WORK/kill.log"
    else
        echo "ok   kill"
    fi
fi

play server-gone 'kill -TERM "$SERVER"; wait "$SERVER"'
if check server-gone 1; then
    if [ "$(grep -cxF -- "$lost" "$WORK/server-gone.log")" != 1 ]; then
        fail "server gone: not one line \"$lost\""; tail -20 "$WORK/server-gone.log"
    else
        echo "ok   server gone"
    fi
fi
kill "$SERVER" 2>/dev/null

echo "$failures failed"
[ "$failures" = 0 ]
