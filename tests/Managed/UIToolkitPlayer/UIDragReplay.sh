#!/usr/bin/env bash
# Dragging and choices in the real player, replayed from input scripts, with one preferences folder
# across two runs, the first on OpenGL ES 3.0 and the second on 2.0 (how the two versions draw is
# the graphics device's suites' to check): the default game with a script that builds two lists of
# draggable items with a drop zone, a dropdown whose choice is stored, a language picker over two
# translated labels and a volume slider. The first run drags the red item from the first list into
# the second (the log names its new parent; the pictures show it in the second list and the gap in
# the first closed), drops the green one beside both lists (back in its list), opens the dropdown
# (its list drawn below it), picks its third entry (logged, the list closed), picks French in the
# language picker (the labels' pixels change) and taps the slider at three quarters. The second run
# starts with the third entry, in French and with the volume it left.
# Usage: UIDragReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"

source "$(dirname "$0")/ScenarioGame.sh"
scenario_game UIDragScenario

# Points of the view are half its pixels, from the top: interface point (x, y) is view point
# (64 + x / 2, 64 - y / 2).
python3 - "$WORK/input.txt" <<'PY'
import sys
lines = []
def touch(frame, phase, x, y):
    lines.append("%d touch %s 0 %d %d" % (frame, phase, 64 + x / 2, 64 - y / 2))
def drag(frame, x0, y0, x1, y1, steps=8):
    touch(frame, "began", x0, y0)
    for i in range(1, steps + 1):
        touch(frame + i, "moved", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
    touch(frame + steps + 1, "ended", x1, y1)
def tap(frame, x, y):
    touch(frame, "began", x, y)
    touch(frame + 1, "ended", x, y)
# The red item into the second list's drop zone, then the green one (now first) beside both lists.
drag(20, -90, 90, -30, 60)
drag(40, -90, 90, 0, 10)
# The dropdown opened, then its third entry; the language picker opened, then French; the volume
# slider at three quarters.
tap(60, 60, 100)
tap(70, 60, 38)
tap(90, 60, -20)
tap(100, 60, -62)
tap(110, -35, -110)
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
failed=0
out="$WORK/runs"
mkdir -p "$out"
export VANTU_USER_ROOT="$out/user"
# run API LOG PLAYER_ARGUMENT...
run() {
    local api=$1 log=$2
    shift 2
    MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frame-time 0.02 --size 256x256 \
        "$@" "$WORK/game" >"$log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$log" ||
        ! grep -q "UIDragScenario: built with the control sprites and the font" "$log"; then
        echo "FAIL (api $api): status $status, a sanitizer report or no interface in $log"; tail -30 "$log"
        return 1
    fi
}
if ! run 3 "$out/first.log" --frames 125 --input "$WORK/input.txt" --screenshot "10:$out/start.png" \
    --screenshot "33:$out/dropped.png" --screenshot "55:$out/back.png" --screenshot "69:$out/open.png" \
    --screenshot "80:$out/closed.png" --screenshot "120:$out/end.png" ||
    ! run 2 "$out/second.log" --frames 12 --screenshot "10:$out/again.png"; then
    failed=1
else
    python3 - "$out" <<'PY' || { echo "FAIL (api 3, then 2)"; grep -ho "UIDragScenario: .*" "$out"/*.log; failed=1; }
import re, sys
from PngPixels import pixels
out = sys.argv[1]
def said(name):
    return [re.sub(r" @\d+$", "", l.split("UIDragScenario: ", 1)[1].strip())
            for l in open(out + "/" + name + ".log") if "UIDragScenario: " in l]
first, second = said("first"), said("second")
problems = []
want = ["red dropped into second", "green dropped into first", "choice Three", "language French", "volume 0.74"]
if [l for l in first if l in want] != want:
    problems.append("first run: %s, expected %s in order" % (first, want))
if "at start: choice Three, language French, volume 0.74" not in second:
    problems.append("second run: %s" % second)

def load(name):
    w, h, rows = pixels(out + "/" + name + ".png")
    def at(x, y):
        row = rows[h - 1 - (128 + y)]
        return tuple(row[4 * (128 + x):4 * (128 + x) + 3])
    return at

RED, GREEN, BLUE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)
dropped, back = load("dropped"), load("back")
cells = lambda at: [at(-90, 90), at(-90, 60), at(-90, 30), at(-30, 90)]
if cells(dropped) != [GREEN, BLUE, BLACK, RED]:
    problems.append("after the first drop (first list top to bottom, second list): %s" % cells(dropped))
if cells(back) != [BLUE, GREEN, BLACK, RED]:
    problems.append("after the drop beside the lists: %s" % cells(back))
# The frame sprite's light grey fill (220, 220, 225), however far its fade-in has come.
light = lambda c: c[0] > 150 and c[0] == c[1] and 0 < c[2] - c[0] < 10
below = lambda at: sum(1 for x in range(25, 96) for y in range(0, 86) if light(at(x, y)))
if below(load("open")) < 1000 or below(load("closed")) != 0:
    problems.append("dropdown list below the control: %d frame pixels open, %d closed" %
                    (below(load("open")), below(load("closed"))))
labels = lambda at: [at(x, y) for x in range(-125, 5) for y in range(-80, -28)]
start, end, again = labels(load("start")), labels(load("end")), labels(load("again"))
if start == end or end != again:
    problems.append("the labels' pixels: changed by the language %s, the same in the next run %s" %
                    (start != end, end == again))
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
fi
[ $failed = 0 ] && echo "all passed"
exit $failed
