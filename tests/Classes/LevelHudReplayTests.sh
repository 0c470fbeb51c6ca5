#!/usr/bin/env bash
# The default level played to its win with its display, on device version 3 (the device versions'
# own differences are the graphics device suites'): its move limit set to 7 and its goals to 6 red
# and 3 green blocks, three chains are drawn by scripted touches (two of three red blocks, then
# three green ones). The pictures show no moves warning at 7 and 6 moves left and the low warning at
# 5 (after the second chain), the first goal's mark from the second chain and the second's from the
# third, the level-complete banner once the level is won, the won level's key flying from its start
# towards its counter, and the effects scene's segment only inside the effects camera's strip at the
# top of the screen. The level's opponent stands on the effects scene's item with the enemy marker's
# health bar and next drop over it, and the party panel shows the fresh profile's starter. The
# collected blocks fly to the opponent before they count, so the pictures after the third chain come
# a second later than the blocks are taken. A tap on the pause button after the win is ignored, as
# the log says. Keys and the bonus sweep are given from the first level on.
# Usage: LevelHudReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK/src"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

cp -r "$SOURCES"/. "$WORK/src/"
# Without the first-level hint: its popup would hold the board's input.
# The first scene hands over to itself: the level starts on its second load, once the profile
# (a fresh one, owning the starter character) has loaded and given the board its party.
sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": "Board"/' "$WORK/src/mainData.json"
python3 - "$WORK/src/mainData.json" <<'PY' || exit 1
import json, sys
data = json.load(open(sys.argv[1]))
for o in data["objects"]:
    f = o.get("fields", {})
    if o["class"] == "MonoBehaviour" and "rows" in f and "goals" in f:
        f["moveLimit"] = 7
        f["goals"] = [6, 3, 0]
    # Keys and the bonus sweep from the first level on: the won level's key flies.
    if o["class"] == "MonoBehaviour" and "keysFromLevel" in f and "rewardsFromLevel" in f:
        f["keysFromLevel"] = 0
        f["rewardsFromLevel"] = 0
        # The opponent's next drop shows from the first level on.
        f["hintLevelC"] = 0
json.dump(data, open(sys.argv[1], "w"), indent=1)
PY
game_data "$TOOL" "$WORK/src" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# Points of the view (two pixels a point, y down) through the centres of the cells, counted from
# the bottom left: (1, 2) (2, 3) (3, 4) red; (2, 0) (3, 1) (4, 2) red, none of them moved by the
# first chain's refill; (0, 0) (1, 1) (2, 1) green once both refills are in. Then the pause
# button at the top left, after the win.
cat >"$WORK/chains.input" <<'IN'
40 touch began 0 112 284
42 touch moved 0 136 260
44 touch moved 0 160 236
46 touch moved 0 184 212
48 touch moved 0 208 188
50 touch ended 0 208 188
140 touch began 0 160 380
142 touch moved 0 184 356
144 touch moved 0 208 332
146 touch moved 0 232 308
148 touch moved 0 256 284
150 touch ended 0 256 284
240 touch began 0 64 380
242 touch moved 0 88 356
244 touch moved 0 112 332
246 touch moved 0 136 332
248 touch moved 0 160 332
250 touch ended 0 160 332
420 touch began 0 36 33
422 touch ended 0 36 33
IN
FRAMES="38 130 230 320 360 450"
api=3
shots=()
for frame in $FRAMES; do
    shots+=(--screenshot "$frame:$WORK/api$api-$frame.png")
done
VANTU_USER_ROOT="$WORK/user-$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 460 --frame-time 0.02 \
    --input "$WORK/chains.input" "${shots[@]}" "$WORK/game" >"$WORK/play$api.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$WORK/play$api.log"; then
    fail "api $api replay: status $status or an error"; tail -40 "$WORK/play$api.log"
else
    for line in "Board: move 3 of 7 used" "Board: level state Won" "LevelHud: pause ignored outside play"; do
        grep -qF "$line" "$WORK/play$api.log" || fail "api $api replay: no line \"$line\""
    done
    if result=$(python3 - "$WORK/api$api" <<'PY' 2>&1
import sys
from PngPixels import pixels

prefix = sys.argv[1]
# The display's units: 480 to the screen's height, the origin at its centre.
def shot(frame):
    w, h, rows = pixels("%s-%d.png" % (prefix, frame))
    s = h / 480.0
    at = lambda x, y: tuple(rows[int(h / 2 - y * s)][int(w / 2 + x * s) * 4:int(w / 2 + x * s) * 4 + 3])
    return w, h, rows, at

def near(c, ref, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(c, ref))

# The sprites' colours (Content/make-images), the warning fading as it pulses.
WARNING, CHECK, BANNER, KEY = (255, 230, 0), (0, 255, 128), (140, 60, 220), (255, 120, 180)
# The effects segments' markers: their tints through the board material's colour.
MARKERS = ((218, 41, 130), (46, 174, 145))
def warned(at):
    c = at(60, 210)
    return c[0] > 150 and c[1] > 150 and c[2] < 90
problems = []
marked = []
for frame, warning, marks, banner in ((38, False, (False, False), False), (130, False, (False, False), False),
                                      (230, True, (True, False), False), (320, False, (True, True), False),
                                      (450, False, (True, True), True)):
    w, h, rows, at = shot(frame)
    if warned(at) != warning:
        problems.append("frame %d: the low moves warning %s: %s" % (frame, "missing" if warning else "shown", at(60, 210)))
    for slot, want in enumerate(marks):
        c = at(-60 + 60 * slot + 10, 150)
        if near(c, CHECK) != want:
            problems.append("frame %d: goal %d's mark %s: %s" % (frame, slot, "missing" if want else "shown", c))
    if near(at(-100, 40), BANNER) != banner:
        problems.append("frame %d: the level-complete banner %s: %s" % (frame, "missing" if banner else "shown", at(-100, 40)))
    # The effects camera draws only in its strip at the top (a fifth of the screen).
    rows_seen = [y for y in range(h)
                 if any(near(tuple(rows[y][x * 4:x * 4 + 3]), m, 10) for x in range(0, w, 2) for m in MARKERS)]
    if rows_seen:
        marked.append(frame)
        if max(rows_seen) >= h * 0.2:
            problems.append("frame %d: the effects markers reach row %d, below the top strip" % (frame, max(rows_seen)))
if len(marked) < 3:
    problems.append("the effects markers show in frames %s only" % marked)
# The opponent (a pale quad) on its effects item, the enemy marker's health bar, the next drop's
# icon and the health text (light glyphs) over it, and the party panel's first slot with the
# starter's portrait, while the level is played.
BODY, BAR, DROP, PORTRAIT = (230, 204, 153), (220, 20, 20), (255, 0, 200), (0, 128, 128)
for frame in (130, 230):
    w, h, rows, at = shot(frame)
    for what, x, y, ref in (("opponent", -80, 195, BODY), ("health bar", -66, 185, BAR), ("drop icon", -36, 185, DROP),
                            ("party portrait", 40, -160, PORTRAIT)):
        if not near(at(x, y), ref, 20):
            problems.append("frame %d: no %s at (%d, %d): %s" % (frame, what, x, y, at(x, y)))
    glyphs = sum(min(at(x, y)) > 200 for x in range(-88, -44) for y in range(203, 216))
    if glyphs < 10:
        problems.append("frame %d: no health text over the opponent (%d light pixels)" % (frame, glyphs))
# Mid-flight the key is past its start (0, 40) and short of its counter, whose target is at
# (-131, 150) in the top strip's left column.
w, h, rows, at = shot(360)
s = h / 480.0
found = [(x, y) for y in range(0, h, 2) for x in range(0, w, 2) if near(tuple(rows[y][x * 4:x * 4 + 3]), KEY, 20)]
if not found:
    problems.append("frame 360: no key in flight")
else:
    x = (sum(p[0] for p in found) / len(found) - w / 2) / s
    y = (h / 2 - sum(p[1] for p in found) / len(found)) / s
    if not (-126 < x < -5 and 45 < y < 145):
        problems.append("frame 360: the key at (%.0f, %.0f), not between its start and its counter" % (x, y))
if problems:
    sys.exit("\n".join(problems))
print("warnings, goal marks, banner, key flight, effects strip, enemy marker and party panel as expected")
PY
); then
        echo "ok   api $api: $result"
    else
        fail "api $api pictures:"; echo "$result"
    fi
fi
[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
