#!/usr/bin/env bash
# The interface controls in the real player on the OpenGL ES 2.0 device (how the two versions
# draw is the graphics device's suites' to check), replayed from an input script: the default
# game with a script that builds buttons, a radio group, a popup played on real time while the
# game's time scale is 0 and a typewriter label from the default content's control sprites,
# click sound and popup clip. A tap clicks once in the frame
# of its release and shows the pressed colour while held; the hotkey's key clicks its button; taps
# on the group leave one check mark; the popup moves between two pictures; the label shows part of
# its text early and more of it later. A frame of the button sprite drawn in nine parts keeps its
# one-pixel rim at its edges and its face flat between them: nothing of the atlas's far column
# (the dropdown list's yellow marker) at its left edge, no gradient across it.
# Usage: UIControlReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"

source "$(dirname "$0")/ScenarioGame.sh"
scenario_game UIControlScenario

# Points of the view are half its pixels, from the top: Play's centre is pixel (48, 48), point
# (24, 24); the first and third boxes are points (24, 69) and (104, 69). Key 107 is K.
cat >"$WORK/input.txt" <<'IN'
20 touch began 0 24 24
24 touch ended 0 24 24
40 key down 107
41 key up 107
50 touch began 0 24 69
51 touch ended 0 24 69
60 touch began 0 104 69
61 touch ended 0 104 69
IN
failed=0
api=2
out="$WORK/api$api"
mkdir -p "$out"
MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 95 --frame-time 0.02 \
    --size 256x256 --input "$WORK/input.txt" --screenshot "12:$out/early.png" --screenshot "22:$out/pressed.png" \
    --screenshot "30:$out/later.png" --screenshot "90:$out/end.png" "$WORK/game" >"$out/player.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$out/player.log" ||
    ! grep -q "UIControlScenario: built with the control sprites, the click sound and the popup clip" \
        "$out/player.log"; then
    echo "FAIL (api $api): status $status, a sanitizer report or no interface"; tail -30 "$out/player.log"
    failed=1
else
    grep -o "UIControlScenario: .*" "$out/player.log" | sed 's/UIControlScenario: //' | grep -v "^built" \
        >"$out/messages.txt"
    python3 - "$out" <<'PY' || { echo "FAIL (api $api)"; cat "$out/messages.txt"; failed=1; }
import re, sys
from PngPixels import pixels
out = sys.argv[1]
lines = [l.strip() for l in open(out + "/messages.txt")]
problems = []
press = [int(m.group(1)) for l in lines for m in [re.match(r"Play press False frame (\d+)", l)] if m]
clicks = [int(m.group(1)) for l in lines for m in [re.match(r"Play click frame (\d+)", l)] if m]
if len(clicks) != 1 or press != clicks:
    problems.append("Play: one click in the frame of its release, got releases %s clicks %s" % (press, clicks))
if len([l for l in lines if l.startswith("Key click")]) != 1 or not any(l.startswith("Key press True") for l in lines):
    problems.append("the hotkey presses and clicks Key once")
choices = [l for l in lines if l.startswith("Choice")]
want = ["Choice0 False", "Choice1 True", "Choice2 False", "Choice1 False", "Choice0 True", "Choice0 False",
        "Choice2 True"]
if choices != want:
    problems.append("radio group: %s, expected %s" % (choices, want))

def load(name):
    w, h, rows = pixels(out + "/" + name + ".png")
    def at(x, y):
        row = rows[h - 1 - (128 + y)]
        return tuple(row[4 * (128 + x):4 * (128 + x) + 3])
    return at

pressed, end, early, later = load("pressed"), load("end"), load("early"), load("later")
# The content's sprites: normal (60, 90, 200), pressed (200, 40, 40), disabled grey, check green.
if pressed(-80, 80) != (200, 40, 40) or end(-80, 80) != (60, 90, 200):
    problems.append("Play pressed %s, normal after %s" % (pressed(-80, 80), end(-80, 80)))
marks = [end(x, -10) for x in (-80, 0, 80)]
if marks != [(128, 128, 128), (128, 128, 128), (40, 200, 40)]:
    problems.append("one check mark, on the third: %s" % marks)
block = lambda at: [at(x, y) for x in range(-30, 31) for y in range(-80, -20)]
if block(early) == block(later) or (60, 90, 200) not in block(later):
    problems.append("the popup did not move on real time")

def extent(at):
    xs = [x for x in range(-110, 111) for y in range(16, 45, 2) if sum(at(x, y)) > 600]
    return (max(xs) - min(xs)) if xs else 0

if not 0 < extent(early) < extent(end) - 40:
    problems.append("typewriter: early extent %d, end %d" % (extent(early), extent(end)))
# The frame spans x -60 .. 59 and y -120 .. -101: its rim (a third darker than the face) in its
# outermost column and row, the face inside.
near = lambda c, want: max(abs(a - b) for a, b in zip(c, want)) <= 6
rim, face = (40, 59, 132), (60, 90, 200)
edges = [end(-60, y) for y in range(-117, -103)] + [end(59, y) for y in range(-117, -103)] + \
        [end(x, -120) for x in range(-57, 57, 8)] + [end(x, -101) for x in range(-57, 57, 8)]
inside = [end(x, y) for x in range(-58, 58, 4) for y in (-118, -110, -103)]
if end(-61, -110) != (255, 255, 255) or not all(near(c, rim) for c in edges) or not all(near(c, face) for c in inside):
    problems.append("frame: beside it %s, its rim %s, inside %s" % (end(-61, -110), sorted(set(edges)),
                                                                   sorted(set(inside))))
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
fi
[ $failed = 0 ] && echo "all passed"
exit $failed
