#!/usr/bin/env bash
# Touches on the interface toolkit in the real player, replayed from an input script: the
# default game with a script that builds two buttons under a UI camera when it starts. A tap, a
# double tap and a drag from one button onto the other must log their messages in order, and the
# screenshot must show the tapped button grown by its scale tween.
# Usage: UITouchReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"

source "$(dirname "$0")/ScenarioGame.sh"
scenario_game UITouchScenario

# The script speaks in points of the view, half its pixels, from the top: Red's centre is
# pixel (68, 128), point (34, 64); Blue's is point (94, 64).
cat >"$WORK/input.txt" <<'IN'
20 touch began 0 34 64
21 touch ended 0 34 64
30 touch began 0 34 64
31 touch ended 0 34 64
34 touch began 0 34 64
35 touch ended 0 34 64
50 touch began 0 34 64
51 touch moved 0 50 64
52 touch moved 0 94 64
53 touch ended 0 94 64
IN
timeout -s KILL 300 "$PLAYER" --frames 70 --frame-time 0.02 --size 256x256 --input "$WORK/input.txt" \
    --screenshot "68:$WORK/shot.png" "$WORK/game" >"$WORK/player.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/player.log" ||
    ! grep -q "UITouchScenario: built" "$WORK/player.log"; then
    echo "FAIL: status $status, a sanitizer report or no interface"; tail -30 "$WORK/player.log"; exit 1
fi
grep -o "UITouchScenario: [A-Za-z]* On.*" "$WORK/player.log" | sed 's/UITouchScenario: //' >"$WORK/messages.txt"
python3 - "$WORK/messages.txt" "$WORK/shot.png" <<'PY' || { echo "FAIL"; cat "$WORK/messages.txt"; exit 1; }
import sys
from PngPixels import pixels
lines = [l.strip() for l in open(sys.argv[1])]
tap = ["Red OnPress True", "Red OnSelect True", "Red OnPress False", "Red OnClick"]
# A touch's record ends with it: a double tap is two clicks unless the platform counts the taps,
# which the stand-in's touches do not.
double = ["Red OnPress True", "Red OnPress False", "Red OnClick", "Red OnPress True", "Red OnPress False",
          "Red OnClick"]
drag = ["Red OnPress True", "Red OnDragStart", "Red OnDragOver Red", "Red OnDragOut Red", "Blue OnDragOver Red",
        "Blue OnDragOut Red", "Red OnDragEnd", "Red OnPress False", "Blue OnDrop Red"]
expected = tap + double + drag
if lines != expected:
    print("messages:\n  " + "\n  ".join(lines) + "\nexpected:\n  " + "\n  ".join(expected))
    sys.exit(1)
w, h, rows = pixels(sys.argv[2])
def at(x, y):
    row = rows[h - 1 - y]
    return tuple(row[4 * x:4 * x + 3])
# Grown to 96 pixels, Red spans x 20..116; Blue keeps 64 pixels, 156..220.
checks = [("grown red", at(24, 128) == (255, 0, 0)), ("red centre", at(68, 128) == (255, 0, 0)),
          ("red top", at(68, 172) == (255, 0, 0)), ("beside red", at(16, 128) == (0, 0, 0)),
          ("blue", at(188, 128) == (0, 0, 255)), ("beside blue", at(224, 128) == (0, 0, 0))]
bad = [name for name, ok in checks if not ok]
if bad:
    print("wrong pixels: " + ", ".join(bad))
    sys.exit(1)
PY
echo "all passed"
