#!/usr/bin/env bash
# A text field in the real player, typed into from an input script: the default game with a
# script that builds a field in the default content's UI font when it starts. A touch selects
# the field, the on-screen keyboard types a word and finishes: the log must show the submitted
# word; on the next start the field must begin with the word from the preferences, and the
# screenshot must show light glyph pixels inside the field's box and none outside it. The typing
# run takes the player's own choice of device (3.0 where allowed), the next start the 2.0 device:
# how the two versions draw is the graphics device's suites' to check.
# Usage: UITextReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"

source "$(dirname "$0")/ScenarioGame.sh"
scenario_game UITextFieldScenario

# The view is 128 points square: the field's centre is point (64, 64).
cat >"$WORK/input.txt" <<'IN'
20 touch began 0 64 64
21 touch ended 0 64 64
30 text hello
36 keyboard done
IN
failures=0
run() {
    local name=$1
    shift
    timeout -s KILL 300 "$PLAYER" --frames 50 --frame-time 0.02 --size 256x256 "$@" "$WORK/game" \
        >"$WORK/$name.log" 2>&1
    local status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/$name.log" ||
        ! grep -q "UITextFieldScenario: built with the UI font" "$WORK/$name.log"; then
        echo "FAIL $name: status $status, a sanitizer report or no field in the UI font"
        tail -30 "$WORK/$name.log"
        failures=$((failures + 1))
        return 1
    fi
}
if run typed --input "$WORK/input.txt"; then
    grep -q 'UITextFieldScenario: starts with ""' "$WORK/typed.log" ||
        { echo "FAIL typed: the field did not start empty"; grep UITextFieldScenario "$WORK/typed.log"; failures=$((failures + 1)); }
    grep -q "UITextFieldScenario: submitted hello" "$WORK/typed.log" ||
        { echo "FAIL typed: no submit line"; grep UITextFieldScenario "$WORK/typed.log"; failures=$((failures + 1)); }
fi
# The kept word is drawn.
api=2
if run "again$api" --api $api --screenshot "20:$WORK/again$api.png"; then
    grep -q 'UITextFieldScenario: starts with "hello"' "$WORK/again$api.log" ||
        { echo "FAIL again$api: the word is not kept"; grep UITextFieldScenario "$WORK/again$api.log"; failures=$((failures + 1)); }
    python3 - "$WORK/again$api.png" <<'PY' || failures=$((failures + 1))
import sys
from PngPixels import pixels
w, h, rows = pixels(sys.argv[1])
def at(x, y):
    row = rows[h // 2 - 1 - y]
    return tuple(row[4 * (w // 2 + x):4 * (w // 2 + x) + 3])
inside = outside = 0
for y in range(-h // 2, h // 2):
    for x in range(-w // 2, w // 2):
        p = at(x, y)
        if min(p) > 0x90:
            if -100 <= x < 100 and -20 <= y < 20:
                inside += 1
            else:
                outside += 1
box = at(-95, 15)
if inside < 20 or outside != 0 or not (0x20 <= box[0] <= 0x30):
    print("FAIL %s: %d light pixels in the field, %d outside, box %s" % (sys.argv[1], inside, outside, box))
    sys.exit(1)
PY
fi
[ $failures = 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
