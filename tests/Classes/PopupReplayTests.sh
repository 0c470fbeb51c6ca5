#!/usr/bin/env bash
# The popups of the default game's levels, on both device versions. The first-level hint opens
# at the start over the board, its first page showing its picture (the block sheet, red in its top
# left cells); a tap on its close control closes it, and with it the picture; a second run on the
# same preferences offers the hint no more. With the level flow's "Three Chains" in the board's
# place the hint is closed, three chains win, the result screen shows (its panel and continue
# control in a screenshot) and a tap on continue loads the next scene (the second scene standing in
# for the map); with "One Move" one chain ends the moves, the out-of-moves popup shows over the
# board with its goal row and a tap on give-up loads the failed scene, whose result screen shows.
# Usage: PopupReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

# Played at once: the fresh launch does not go to the start screen.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
"$TOOL" build "$SOURCES" "$WORK/game/Data" --managed "$MANAGED" >/dev/null 2>"$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# The hint's close control, in points (two pixels a point, y down) of the 640 x 1136 screen.
cat >"$WORK/close.input" <<'IN'
40 touch began 0 280 129
42 touch ended 0 280 129
IN
cat >"$WORK/check.py" <<'PY'
import sys

from PngPixels import pixels

# The picture's two top left cells (the block sheet's red idle frame and its dark red one) while
# the hint is open; after the close the board's cell behind the dark red one shows instead (the
# board's red cell lies behind the red one, so only the second cell tells the two apart).
RED, DARK_RED = (230, 61, 46), (92, 24, 18)
CELL, SECOND_CELL = (150, 368), (218, 368)
TOLERANCE = 24

def rgb(path, p):
    w, h, rows = pixels(path)
    return tuple(rows[p[1]][p[0] * 4:p[0] * 4 + 3])

def near(a, b):
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))

problems = []
for point, colour in ((CELL, RED), (SECOND_CELL, DARK_RED)):
    shown = rgb(sys.argv[1], point)
    if not near(shown, colour):
        problems.append("the open hint shows %s at %s, not its picture's %s" % (shown, point, colour))
closed = rgb(sys.argv[2], SECOND_CELL)
if near(closed, DARK_RED):
    problems.append("the picture is still there after the close: %s at %s" % (closed, SECOND_CELL))
print("\n".join(problems))
PY

for api in 2 3; do
    user="$WORK/user-$api"
    VANTU_USER_ROOT="$user" timeout -s KILL 300 "$PLAYER" --api $api --frames 80 --frame-time 0.02 \
        --input "$WORK/close.input" --screenshot "30:$WORK/open$api.png" --screenshot "70:$WORK/closed$api.png" \
        "$WORK/game" >"$WORK/first$api.log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$WORK/first$api.log"; then
        fail "api $api first run: status $status or an error"; tail -40 "$WORK/first$api.log"
        continue
    fi
    for line in "Show screen Hint Popup (HintPopup)" "Hide screen Hint Popup (HintPopup)" "Broadcasting \"OnHintClosed\""; do
        grep -qF "$line" "$WORK/first$api.log" || fail "api $api first run: no line \"$line\""
    done
    problems=$(python3 "$WORK/check.py" "$WORK/open$api.png" "$WORK/closed$api.png")
    [ -z "$problems" ] || fail "api $api pictures: $problems"

    VANTU_USER_ROOT="$user" timeout -s KILL 300 "$PLAYER" --api $api --frames 60 --frame-time 0.02 \
        "$WORK/game" >"$WORK/second$api.log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$WORK/second$api.log"; then
        fail "api $api second run: status $status or an error"; tail -40 "$WORK/second$api.log"
        continue
    fi
    grep -qF "Show screen Hint Popup" "$WORK/second$api.log" && fail "api $api second run: the seen hint showed again"
    grep -qF "The hint first-level was seen before" "$WORK/second$api.log" ||
        fail "api $api second run: the hint was not recognised as seen"
done
# The themed levels (the level flow's "Three Chains", collect 9 in 5 moves, and "One Move", a goal
# of 30 in one move) put in the board's place, as the level flow's replay does.
level() {
    local name=$1 level=$2
    cp -r "$SOURCES" "$WORK/src-$name"
    python3 - "$WORK/src-$name/mainData.json" "$level" <<'PY' || return 1
import json, sys

path, level = sys.argv[1], sys.argv[2]
data = json.load(open(path))
objects = data["objects"]
named = {o["fields"]["m_Name"]: o["pathID"] for o in objects if o["class"] == "GameObject"}
def source_on(holder):
    return next(o for o in objects if o["class"] == "MonoBehaviour" and "levelIndex" in o["fields"] and
                o["fields"]["m_GameObject"]["m_PathID"] == holder)
wanted, board = source_on(named[level]), source_on(named["Board"])
for key, value in wanted["fields"].items():
    if key not in ("m_GameObject", "m_Enabled"):
        board["fields"][key] = value
# The default content names no map scene: the second scene stands in for it as continue's target.
for o in objects:
    # Played at once: the fresh launch does not go to the start screen.
    if o["class"] == "MonoBehaviour" and "startScene" in o["fields"]:
        o["fields"]["startScene"] = ""
    if o["class"] == "MonoBehaviour" and "mapScene" in o["fields"]:
        o["fields"]["mapScene"] = "Second"
json.dump(data, open(path, "w"), indent=2)
PY
    "$TOOL" build "$WORK/src-$name" "$WORK/$name/Data" --managed "$MANAGED" >/dev/null 2>"$WORK/tool-$name.log" ||
        { cat "$WORK/tool-$name.log"; return 1; }
    cp -r "$MANAGED" "$WORK/$name/Data/Managed"
}
level won "Three Chains" && level lost "One Move" || { echo "FAIL: content tool"; exit 1; }

# Won: the hint closed at frame 40, three chains of three along the middle row (the blocks have
# settled by then, each chain's refill is over 90 frames later), the result screen 3 s after the
# win, and a tap on its continue control (0, -260 from the centre) later.
cp "$WORK/close.input" "$WORK/won.input"
for start in 60 150 240; do
    cat >>"$WORK/won.input" <<IN
$start touch began 0 112 284
$((start + 2)) touch moved 0 136 284
$((start + 4)) touch moved 0 160 284
$((start + 6)) touch moved 0 184 284
$((start + 8)) touch moved 0 208 284
$((start + 10)) touch ended 0 208 284
IN
done
cat >>"$WORK/won.input" <<'IN'
500 touch began 0 160 414
502 touch ended 0 160 414
IN
# Lost: the hint closed (a new profile again), one chain uses the one move; the out-of-moves popup
# is added 0.75 s after it and a tap on its give-up control (0, -280 from the centre) loads the
# failed scene.
cp "$WORK/close.input" "$WORK/lost.input"
cat >>"$WORK/lost.input" <<'IN'
60 touch began 0 112 284
62 touch moved 0 136 284
64 touch moved 0 160 284
66 touch moved 0 184 284
68 touch moved 0 208 284
70 touch ended 0 208 284
220 touch began 0 160 424
222 touch ended 0 160 424
IN
cat >"$WORK/colour.py" <<'PY'
import sys

from PngPixels import pixels

# One pixel of a screenshot against a colour: FILE X Y R G B.
path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
want = tuple(int(v) for v in sys.argv[4:7])
w, h, rows = pixels(path)
got = tuple(rows[y][x * 4:x * 4 + 3])
if any(abs(a - b) > 24 for a, b in zip(got, want)):
    print("%s at (%d, %d) is %s, not %s" % (path.split("/")[-1], x, y, got, want))
PY

in_order() {
    local log=$1
    shift
    local at=0 line n
    for line in "$@"; do
        n=$(grep -nF "$line" "$log" | cut -d: -f1 | awk -v at=$at '$1 > at {print; exit}')
        [ -n "$n" ] || { echo "no \"$line\" after log line $at"; return 1; }
        at=$n
    done
}

for api in 2 3; do
    log="$WORK/won$api.log"
    VANTU_USER_ROOT="$WORK/user-won$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 560 --frame-time 0.02 \
        --input "$WORK/won.input" --screenshot "30:$WORK/won-hint$api.png" --screenshot "480:$WORK/won-result$api.png" \
        "$WORK/won" >"$log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$log"; then
        fail "won api $api: status $status or an error"; tail -40 "$log"
    else
        problems=$(in_order "$log" "Show screen Hint Popup (HintPopup)" "Hide screen Hint Popup (HintPopup)" \
            "Board: move 3 of 5 used" "GameFlow: the level is won" "Level loaded: LevelComplete" \
            "Show screen Level Results (LevelResultsScreen)" "Hide screen Level Results (LevelResultsScreen)" \
            "Level loaded: Second")
        [ -z "$problems" ] || fail "won api $api: $problems"
        problems=$(python3 "$WORK/colour.py" "$WORK/won-hint$api.png" 150 368 230 61 46)
        [ -z "$problems" ] || fail "won api $api: the hint's picture: $problems"
        # The result screen's panel and its continue control (the board scene is gone).
        problems=$(python3 "$WORK/colour.py" "$WORK/won-result$api.png" 320 700 57 83 160
                   python3 "$WORK/colour.py" "$WORK/won-result$api.png" 200 850 18 54 180)
        [ -z "$problems" ] || fail "won api $api: the result screen: $problems"
    fi

    log="$WORK/lost$api.log"
    VANTU_USER_ROOT="$WORK/user-lost$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 280 --frame-time 0.02 \
        --input "$WORK/lost.input" --screenshot "200:$WORK/lost-popup$api.png" "$WORK/lost" >"$log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$log"; then
        fail "lost api $api: status $status or an error"; tail -40 "$log"
    else
        problems=$(in_order "$log" "Hide screen Hint Popup (HintPopup)" "Board: move 1 of 1 used" "Board: adding scene OutOfMoves" \
            "Show screen Out Of Moves Popup (OutOfMovesPopup)" "Hide screen Out Of Moves Popup (OutOfMovesPopup)" \
            "Level loaded: LevelFailed" "Show screen Level Failed (LevelResultsScreen)")
        [ -z "$problems" ] || fail "lost api $api: $problems"
        # The popup over the board: its one goal row's icon (the goal's colour) and the give-up
        # control.
        problems=$(python3 "$WORK/colour.py" "$WORK/lost-popup$api.png" 155 488 24 63 80
                   python3 "$WORK/colour.py" "$WORK/lost-popup$api.png" 200 870 48 36 60)
        [ -z "$problems" ] || fail "lost api $api: the out-of-moves popup: $problems"
    fi
done
[ $failures = 0 ] && echo "PopupReplayTests passed"
exit $((failures > 0))
