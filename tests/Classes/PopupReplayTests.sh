#!/usr/bin/env bash
# The popups of the default game's levels, each scenario once, on one device version: the hint's two
# runs and the won level on 3.0, the lost, paused and restarted levels on 2.0 (the device layer has
# suites of its own on both). The first-level hint opens at the start over the board, its first page
# showing its picture (the block sheet, red in its top left cells); a tap on its close control
# closes it, and with it the picture; a second run on the same preferences offers the hint no more.
# With the level flow's "Three Chains" in the board's place (each block earning 1 and 2 of the first
# two reward kinds) the hint is closed, three chains win, the result screen shows (its panel and
# continue control in a screenshot) with the earnings 9 and 18 beside the balances before the grant,
# the two icons fly between their starts and their balances, which then show the earnings, and the
# preferences hold them; a tap on continue loads the next scene (the second scene standing in for
# the map). With "One Move" one chain ends the moves, the out-of-moves popup shows over the board
# with its goal row and a tap on give-up loads the failed scene, whose result screen shows. Paused
# (the level's price set to 3): the pause button opens the popup, under which the scrolling cloud
# layer stands still; resume and the clouds move again and a chain resolves. Paused again, two taps
# on restart take the price once from the capped balance in the preferences, the restart scene shows
# the level's tip, and play loads the level again with its board.
# Usage: PopupReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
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
game_data "$TOOL" "$SOURCES" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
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

api=3
user="$WORK/user-$api"
VANTU_USER_ROOT="$user" timeout -s KILL 300 "$PLAYER" --api $api --frames 80 --frame-time 0.02 \
    --input "$WORK/close.input" --screenshot "30:$WORK/open$api.png" --screenshot "70:$WORK/closed$api.png" \
    "$WORK/game" >"$WORK/first$api.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$WORK/first$api.log"; then
    fail "api $api first run: status $status or an error"; tail -40 "$WORK/first$api.log"
else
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
    else
        grep -qF "Show screen Hint Popup" "$WORK/second$api.log" && fail "api $api second run: the seen hint showed again"
        grep -qF "The hint first-level was seen before" "$WORK/second$api.log" ||
            fail "api $api second run: the hint was not recognised as seen"
    fi
fi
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
    # The first level's price: a paid restart takes it from the capped balance.
    if "priceTable" in o["fields"]:
        o["fields"]["priceTable"] = [{"level": 1, "value": 3}]
json.dump(data, open(path, "w"), indent=2)
PY
    game_data "$TOOL" "$WORK/src-$name" "$MANAGED" "$WORK/$name/Data" "$WORK/tool-$name.log" ||
        { cat "$WORK/tool-$name.log"; return 1; }
    cp -r "$MANAGED" "$WORK/$name/Data/Managed"
}
level won "Three Chains" && level lost "One Move" || { echo "FAIL: content tool"; exit 1; }

# Won: the hint closed at frame 40, three chains of three along the middle row (the blocks have
# settled by then, each chain's refill is over 90 frames later), the result screen 3 s after the
# win (frame 437), its flights from frame 454 on, and a tap on its continue control (0, -260 from
# the centre) once the balances have counted up.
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
540 touch began 0 160 414
542 touch ended 0 160 414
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

cat >"$WORK/earnings.py" <<'PY'
import sys

from PngPixels import pixels

# The result screen's earnings (its labels at x 170) and balances (x 500), in rows 528 and 608 of
# the screenshot, drawn as white text on the panel. Before the flights land the balances show the
# profile's 0; once they have landed and counted up, each shows its earning's text. The icons fly
# from x 280 to their targets at x 420: mid-flight one is seen in between, cyan in the first row
# (frame 462), pink in the second (frame 480).
EARNED_X, BALANCE_X, ROWS = 170, 500, (528, 608)
ICONS = ((114, 229, 255), (255, 140, 229))

def text(rows, cx, cy):
    return set((x - cx, y - cy) for y in range(cy - 20, cy + 20) for x in range(cx - 40, cx + 40)
               if min(rows[y][x * 4:x * 4 + 3]) > 200)

def apart(a, b):
    return len(a ^ b) / float(max(1, len(a | b)))

def flying(rows, y, colour):
    return [x for yy in range(y - 20, y + 20, 2) for x in range(302, 398, 2)
            if all(abs(c - r) <= 30 for c, r in zip(rows[yy][x * 4:x * 4 + 3], colour))]

before, flight_a, flight_b, counted = (pixels(path)[2] for path in sys.argv[1:5])
problems = []
for i, y in enumerate(ROWS):
    earned = text(before, EARNED_X, y)
    if not earned:
        problems.append("row %d shows no earning" % y)
    if apart(earned, text(before, BALANCE_X, y)) < 0.2:
        problems.append("row %d: the balance shows the earning before its flight" % y)
    if apart(text(counted, EARNED_X, y), text(counted, BALANCE_X, y)) > 0.05:
        problems.append("row %d: the balance has not counted up to the earning" % y)
    if not flying((flight_a, flight_b)[i], y, ICONS[i]):
        problems.append("row %d: no icon between its start and its balance mid-flight" % y)
print("\n".join(problems))
PY
cat >"$WORK/stored.py" <<'PY'
import sys

# Integer preferences against KEY=VALUE arguments. Each entry is a line "KIND KEY-LENGTH VALUE",
# then the key.
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
stored = {}
for head, key in zip(lines, lines[1:]):
    parts = head.split(" ")
    if len(parts) == 3 and parts[0] == "I":
        stored[key] = int(parts[2])
problems = []
for wanted in sys.argv[2:]:
    key, value = wanted.split("=")
    if stored.get(key) != int(value):
        problems.append("%s is %s, not %s" % (key, stored.get(key), value))
print("\n".join(problems))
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

api=3
log="$WORK/won$api.log"
VANTU_USER_ROOT="$WORK/user-won$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 600 --frame-time 0.02 \
    --input "$WORK/won.input" --screenshot "30:$WORK/won-hint$api.png" --screenshot "480:$WORK/won-result$api.png" \
    --screenshot "446:$WORK/won-before$api.png" --screenshot "462:$WORK/won-flight$api.png" \
    --screenshot "524:$WORK/won-counted$api.png" "$WORK/won" >"$log" 2>&1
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
    problems=$(python3 "$WORK/earnings.py" "$WORK/won-before$api.png" "$WORK/won-flight$api.png" \
               "$WORK/won-result$api.png" "$WORK/won-counted$api.png" 2>&1)
    [ -z "$problems" ] || fail "won api $api: the earnings: $problems"
    problems=$(python3 "$WORK/stored.py" "$WORK/user-won$api/Library/Preferences/UserDefaults" \
               Profile.Resource0=9 Profile.Resource1=18 2>&1)
    [ -z "$problems" ] || fail "won api $api: the granted earnings: $problems"
fi

api=2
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
    problems=$(python3 "$WORK/colour.py" "$WORK/lost-popup$api.png" 155 488 255 153 140
               python3 "$WORK/colour.py" "$WORK/lost-popup$api.png" 200 870 48 36 60)
    [ -z "$problems" ] || fail "lost api $api: the out-of-moves popup: $problems"
fi
# Paused on "Three Chains": the hint closed at frame 40, a tap on the pause button (top left) at
# 60 adds the pause popup; 20 frames apart while it is open the top of the screen (the cloud layer
# that scrolls with the scaled time, above the popup) is unchanged; resume (0, 120 from the
# centre) at 140, and 20 frames apart after it the clouds have moved; a chain along the middle row
# at 200 is committed and uses a move.
cp "$WORK/close.input" "$WORK/pause.input"
cat >>"$WORK/pause.input" <<'IN'
60 touch began 0 36 33
62 touch ended 0 36 33
140 touch began 0 160 224
142 touch ended 0 160 224
200 touch began 0 112 284
202 touch moved 0 136 284
204 touch moved 0 160 284
206 touch moved 0 184 284
208 touch moved 0 208 284
210 touch ended 0 208 284
IN
# Restart: paused again, two taps on restart (0, -20 from the centre) at 120 and 124, the tip
# scene, and play (0, -240) at 200.
cp "$WORK/close.input" "$WORK/restart.input"
cat >>"$WORK/restart.input" <<'IN'
60 touch began 0 36 33
62 touch ended 0 36 33
120 touch began 0 160 294
122 touch ended 0 160 294
124 touch began 0 160 294
126 touch ended 0 160 294
200 touch began 0 160 404
202 touch ended 0 160 404
IN
cat >"$WORK/paused.py" <<'PY'
import sys

from PngPixels import pixels

# Open at frames 100 and 120, closed at 170 and 190. The popup's resume control is blue at
# (200, 445); once it is gone the board's red cell is there. The clouds: the rows above the popup.
RESUME, RED, TOP = (18, 54, 180), (230, 61, 46), 210
open_a, open_b, after_a, after_b = (pixels(path)[2] for path in sys.argv[1:5])

def rgb(rows, x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])

def near(a, b):
    return all(abs(x - y) <= 24 for x, y in zip(a, b))

def moved(a, b):
    return sum(1 for y in range(TOP) for x in range(0, len(a[y]), 4) if a[y][x:x + 3] != b[y][x:x + 3])

problems = []
if not near(rgb(open_a, 200, 445), RESUME):
    problems.append("no pause popup at frame 100: %s" % (rgb(open_a, 200, 445),))
if not near(rgb(after_a, 200, 445), RED):
    problems.append("the pause popup is still there after resume: %s" % (rgb(after_a, 200, 445),))
still, again = moved(open_a, open_b), moved(after_a, after_b)
if still:
    problems.append("%d pixels of the clouds moved while paused" % still)
if again < 5000:
    problems.append("only %d pixels of the clouds moved after resume" % again)
print("\n".join(problems))
PY
cat >"$WORK/restarted.py" <<'PY'
import sys

from PngPixels import pixels

# The restart scene at frame 180: its tip as white text in the panel's middle and its play control
# (blue); the level again at frame 290: the board's red cells.
tips, board = (pixels(path)[2] for path in sys.argv[1:3])
near = lambda rows, x, y, c: all(abs(a - b) <= 24 for a, b in zip(rows[y][x * 4:x * 4 + 3], c))
problems = []
light = lambda c: min(c) > 200
tip = sum(1 for y in range(480, 530) for x in range(140, 500) if light(tips[y][x * 4:x * 4 + 3]))
if tip < 300:
    problems.append("no tip in the restart scene (%d text pixels)" % tip)
if not near(tips, 200, 805, (18, 54, 180)):
    problems.append("no play control in the restart scene")
for x, y in ((320, 568), (150, 470)):
    if not near(board, x, y, (230, 61, 46)):
        problems.append("no board cell at (%d, %d) after play: %s" % (x, y, tuple(board[y][x * 4:x * 4 + 3])))
print("\n".join(problems))
PY

api=2
log="$WORK/pause$api.log"
VANTU_USER_ROOT="$WORK/user-pause$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 300 --frame-time 0.02 \
    --input "$WORK/pause.input" --screenshot "100:$WORK/paused-a$api.png" --screenshot "120:$WORK/paused-b$api.png" \
    --screenshot "170:$WORK/resumed-a$api.png" --screenshot "190:$WORK/resumed-b$api.png" "$WORK/won" >"$log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$log"; then
    fail "pause api $api: status $status or an error"; tail -40 "$log"
else
    problems=$(in_order "$log" "Hide screen Hint Popup (HintPopup)" "Board: level state Paused" "Board: adding scene Pause" \
        "Show screen Pause Popup (PausePopup)" "Board: level state Playing" "Hide screen Pause Popup (PausePopup)" \
        "Board: chain of 3 Red committed" "Board: move 1 of 5 used")
    [ -z "$problems" ] || fail "pause api $api: $problems"
    problems=$(python3 "$WORK/paused.py" "$WORK/paused-a$api.png" "$WORK/paused-b$api.png" \
               "$WORK/resumed-a$api.png" "$WORK/resumed-b$api.png" 2>&1)
    [ -z "$problems" ] || fail "pause api $api: $problems"
fi

api=2
log="$WORK/restart$api.log"
VANTU_USER_ROOT="$WORK/user-restart$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 300 --frame-time 0.02 \
    --input "$WORK/restart.input" --screenshot "180:$WORK/tips$api.png" --screenshot "290:$WORK/again$api.png" \
    "$WORK/won" >"$log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$log"; then
    fail "restart api $api: status $status or an error"; tail -40 "$log"
else
    problems=$(in_order "$log" "Show screen Pause Popup (PausePopup)" "Saving the player data" "Board: level state Restart" \
        "Board: loading scene Restart" "Level loaded: Restart" "Level loaded: Board" \
        "Board: level \"Three Chains\": 5 x 5, 25 blocks")
    [ -z "$problems" ] || fail "restart api $api: $problems"
    restarts=$(grep -c "^Board: level state Restart" "$log")
    [ "$restarts" = 1 ] || fail "restart api $api: the level restarted $restarts times"
    grep -qF "has no layout" "$log" && fail "restart api $api: the level again lost its theme's layout"
    problems=$(python3 "$WORK/stored.py" "$WORK/user-restart$api/Library/Preferences/UserDefaults" \
               Wallet.CappedBalance=17 2>&1)
    [ -z "$problems" ] || fail "restart api $api: the price: $problems"
    problems=$(python3 "$WORK/restarted.py" "$WORK/tips$api.png" "$WORK/again$api.png" 2>&1)
    [ -z "$problems" ] || fail "restart api $api: $problems"
fi

[ $failures = 0 ] && echo "PopupReplayTests passed"
exit $((failures > 0))
