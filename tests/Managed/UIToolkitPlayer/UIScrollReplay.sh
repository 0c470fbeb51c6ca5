#!/usr/bin/env bash
# Scrolling in the real player, replayed from an input script on OpenGL ES 2.0 (how the two
# versions draw is the graphics device's suites' to check): the default game with a script that
# builds a clipped list with a scroll track, a five-step slider and a recycling list when it
# starts. A pull past the list's top springs back within a second;
# a slow drag moves the rows, which the panel cuts at its edge, and the track's section (pixels
# before and after); a
# fling glides on for frames after the release and stops; a tap on the slider's right half logs
# the step there and moves the thumb in the picture; dragging the recycling list far fills its
# items for indexes beyond 9; a short swipe on the centred list brings its next child to the
# centre.
# Usage: UIScrollReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"

source "$(dirname "$0")/ScenarioGame.sh"
scenario_game UIScrollScenario

# Points of the view are half its pixels, from the top: interface point (x, y) is pixel
# (128 + x, 128 + y) and view point (64 + x / 2, 64 - y / 2). The list's centre is (32, 64).
python3 - "$WORK/input.txt" <<'PY'
import sys
lines = []
def touch(frame, phase, x, y):
    lines.append("%d touch %s 0 %d %d" % (frame, phase, x, y))
# Pulled 60 pixels down past the top.
touch(10, "began", 32, 64)
for i, y in enumerate([69, 74, 79, 84, 89, 94]):
    touch(11 + i, "moved", 32, y)
touch(17, "ended", 32, 94)
# Dragged 50 pixels up, held still, released.
touch(72, "began", 32, 64)
for i, y in enumerate([59, 54, 49, 44, 39]):
    touch(73 + i, "moved", 32, y)
for f in range(78, 108):
    touch(f, "stationary", 32, 39)
touch(108, "ended", 32, 39)
# Flung 72 pixels up in three frames.
touch(130, "began", 32, 64)
for i, y in enumerate([52, 40, 28]):
    touch(131 + i, "moved", 32, y)
touch(134, "ended", 32, 28)
# A tap on the slider at interface point (94, -96).
touch(200, "began", 111, 112)
touch(201, "ended", 111, 112)
# Four drags of 160 pixels to the left on the recycling list.
for start in (220, 240, 260, 280):
    touch(start, "began", 98, 40)
    for i in range(8):
        touch(start + 1 + i, "moved", 88 - 10 * i, 40)
    touch(start + 9, "ended", 18, 40)
# A swipe of 20 pixels to the left on the centred list.
touch(300, "began", 96, 79)
touch(301, "moved", 91, 79)
touch(302, "moved", 86, 79)
touch(303, "ended", 86, 79)
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY

ok=1
api=2
name=es$api
MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 340 --frame-time 0.02 \
    --size 256x256 --input "$WORK/input.txt" --screenshot "70:$WORK/before-$name.png" \
    --screenshot "125:$WORK/after-$name.png" --screenshot "210:$WORK/slider-$name.png" \
    --screenshot "335:$WORK/pages-$name.png" \
    "$WORK/game" >"$WORK/player-$name.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/player-$name.log" ||
    ! grep -q "UIScrollScenario: built" "$WORK/player-$name.log"; then
    echo "FAIL $name: status $status, a sanitizer report or no interface"; tail -30 "$WORK/player-$name.log"
    ok=0
else
    grep -o "UIScrollScenario: .* @[0-9]*" "$WORK/player-$name.log" | sed 's/UIScrollScenario: //' >"$WORK/log-$name.txt"
    if python3 - "$WORK/log-$name.txt" "$WORK/before-$name.png" "$WORK/after-$name.png" "$WORK/slider-$name.png" \
        "$WORK/pages-$name.png" <<'PY'
import re, sys
from PngPixels import pixels
events = []
for line in open(sys.argv[1]):
    m = re.match(r"(.*) @(\d+)$", line.strip())
    events.append((m.group(1), int(m.group(2))))
problems = []
def first(prefix, after=0):
    for text, frame in events:
        if text.startswith(prefix) and frame >= after:
            return text, frame
    return None, None
# Pulled past the top, it springs back to the top within a second of the release.
text, released = first("released at ")
if text is None or text == "released at 0" or abs(released - 17) > 2:
    problems.append("no pull past the top: %s at %s" % (text, released))
text, stopped = first("stopped at ", released or 0)
if text != "stopped at 0" or stopped - released > 50:
    problems.append("no spring back: %s at %s" % (text, stopped))
# The fling glides on after its release and then stops.
text, fling = first("released at ", 130)
glides = [f for t, f in events if t == "glide" and fling and f > fling]
text2, rest = first("stopped at ", fling or 0)
if fling is None or len(glides) < 5 or rest is None or rest <= max(glides or [0]):
    problems.append("no glide after the fling: release %s, %d glide frames, stop %s" % (fling, len(glides), rest))
if first("slider 0.75", 200)[1] not in (200, 201, 202):
    problems.append("no slider value from the tap")
reals = [int(t.split()[2]) for t, f in events if t.startswith("item ") and f >= 220]
if not reals or max(reals) <= 9:
    problems.append("no item beyond index 9: %s" % reals[-5:])
def at(image, x, y):
    w, h, rows = image
    row = rows[h - 1 - y]
    return tuple(row[4 * x:4 * x + 3])
before, after, slider, pages = (pixels(p) for p in sys.argv[2:6])
red, green, blue, black, white, yellow = (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0), (255, 255, 255), (255, 235, 4)
# The list's column is pixel x 64; interface y is pixel row 128 + y. Before the drag rows 0 and
# 3 lie at y 94 and -42, and row 4 below the region's bottom edge (-48) at -52 is cut away;
# 50 up, rows 1 and 5 lie there and row 5 is cut at the same edge. The track's section, a fifth
# of its 160 pixels, runs from the top (world y 80 to 112) and 50 up lies at 70 to 102.
checks = [("row 0", before, 64, 222, red), ("row 3", before, 64, 86, red), ("cut before", before, 64, 76, black),
          ("row 1", after, 64, 222, green), ("row 5", after, 64, 86, blue), ("cut after", after, 64, 76, black),
          ("track top before", before, 120, 236, white), ("track lower before", before, 120, 203, black),
          ("track top after", after, 120, 236, black), ("track lower after", after, 120, 203, white),
          ("fill before", before, 217, 32, white), ("fill end before", before, 234, 32, white),
          ("thumb", slider, 217, 32, yellow), ("background", slider, 234, 32, blue)]
for what, image, x, y, colour in checks:
    if at(image, x, y) != colour:
        problems.append("%s: %s at %d,%d, not %s" % (what, at(image, x, y), x, y, colour))
# The swipe turns from the first page to the second, which comes to the region's centre.
if [t for t, f in events if t.startswith("centred")][:1] != ["centred page0"] or first("centred page1", 300)[1] is None:
    problems.append("no page turned: %s" % [t for t, f in events if t.startswith("centred")])
checks = [("first page", slider, 192, 98, red), ("second page", pages, 192, 98, green),
          ("beside the second page", pages, 192 - 24, 98, black)]
for what, image, x, y, colour in checks:
    if at(image, x, y) != colour:
        problems.append("%s: %s at %d,%d, not %s" % (what, at(image, x, y), x, y, colour))
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
    then
        echo "ok   $name"
    else
        echo "FAIL $name"; ok=0
    fi
fi
[ $ok = 1 ] && echo "all passed"
[ $ok = 1 ]
