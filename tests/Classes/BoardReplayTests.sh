#!/usr/bin/env bash
# A chain drawn on the default game's board by scripted touches, on device version 2 (the device
# versions' own differences are the graphics device suites'): three red blocks, diagonally up to the
# right from the middle row. While it is drawn its blocks show their sheet's active frame, the other
# red blocks their idle one and the blocks of other colours their dimmed one. The log shows the
# chain's sounds as it is drawn and committed, the commit, the move used, the three blocks removed
# and their sounds handed to the audio manager; in the picture after the refill the blocks above the
# chain have fallen into its cells, and nothing changed in the columns the chain did not touch.
# Usage: BoardReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
# The default level without its first-level hint: the hint's popup would hold the board's input.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
export VANTU_USER_ROOT="$WORK/user"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

game_data "$TOOL" "$SOURCES" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# Points of the view (two pixels a point, y down) of the centres of cells (1, 2), (2, 3) and
# (3, 4), counted from the bottom left, with a point between each two. The blocks have dropped
# in by frame 40; the chain is released before frame 50.
cat >"$WORK/chain.input" <<'IN'
40 touch began 0 112 284
42 touch moved 0 136 260
44 touch moved 0 160 236
46 touch moved 0 184 212
48 touch moved 0 208 188
50 touch ended 0 208 188
IN
# Once, in a user folder of its own.
api=2
VANTU_USER_ROOT="$WORK/user-$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 110 --frame-time 0.02 \
    --input "$WORK/chain.input" --screenshot "38:$WORK/before$api.png" --screenshot "49:$WORK/drawn$api.png" --screenshot "105:$WORK/after$api.png" \
    "$WORK/game" >"$WORK/play$api.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$WORK/play$api.log"; then
    fail "api $api replay: status $status or an error"; tail -40 "$WORK/play$api.log"
else
    for line in "Board: chain of 3 Red committed" "Board: move 1 of 15 used"; do
        grep -qF "$line" "$WORK/play$api.log" || fail "api $api replay: no line \"$line\""
    done
    removed=$(grep -c "^Board: removed Red" "$WORK/play$api.log")
    [ "$removed" = 3 ] || fail "api $api replay: $removed red blocks removed, not 3"
    # Each destroyed block's sound goes to the audio manager after the commit.
    sounds=$(sed -n '/^Board: chain of 3 Red committed/,$p' "$WORK/play$api.log" |
        grep -c "^Audio: Block Destroyed")
    [ "$sounds" = 3 ] || fail "api $api replay: $sounds destroy sounds after the commit, not 3"
    # The chain's feedback over its voice at a pitch rising with its length, the tier it
    # reached, and its commit sound.
    chain=$(grep "^Audio: Chain" "$WORK/play$api.log" | tr '\n' ',')
    expected="Audio: Chain First at pitch 1.00,Audio: Chain Add at pitch 1.25,Audio: Chain Add at pitch 1.50,Audio: Chain Tier,Audio: Chain Commit,"
    [ "$chain" = "$expected" ] || fail "api $api replay: the chain's sounds were \"$chain\""
    placed=$(grep -c "^Board: placed" "$WORK/play$api.log")
    [ "$placed" = 28 ] || fail "api $api replay: $placed blocks placed, not the level's 25 and 3 refills"
    if result=$(python3 - "$WORK/before$api.png" "$WORK/after$api.png" "$WORK/drawn$api.png" 2>&1 <<'PY'
import sys

from PngPixels import pixels

W, H, HALF, PITCH = 640, 1136, 6.5, 1.1
SCALE = H / (2 * HALF)
RED, GREEN, BLUE = (230, 61, 46), (69, 204, 46), (80, 102, 153)
# The sheet's active frame lifts a colour 45% towards white, the dimmed one keeps 40% of it.
ACTIVE_RED, DIMMED_GREEN, DIMMED_BLUE = (241, 148, 140), (28, 82, 18), (32, 41, 61)

def at(x, y):
    # The screen point of cell (x, y) counted from the bottom left; rows of the PNG run down.
    return int(round(W / 2 + (x - 2) * PITCH * SCALE)), int(round(H / 2 - (y - 2) * PITCH * SCALE))

def rgb(rows, p):
    return tuple(rows[p[1]][p[0] * 4:p[0] * 4 + 3])

def near(a, b):
    return all(abs(u - v) <= 8 for u, v in zip(a, b))

_, _, before = pixels(sys.argv[1])
_, _, after = pixels(sys.argv[2])
_, _, drawn = pixels(sys.argv[3])
problems = []
for cell, colour in (((1, 2), ACTIVE_RED), ((2, 3), ACTIVE_RED), ((3, 4), ACTIVE_RED), ((2, 0), RED),
                     ((0, 0), DIMMED_GREEN), ((1, 0), DIMMED_BLUE)):
    p = at(*cell)
    if not near(rgb(drawn, p), colour):
        problems.append("cell %s is %s while the chain is drawn, not %s" % (cell, rgb(drawn, p), colour))
for cell in ((1, 2), (2, 3), (3, 4)):
    p = at(*cell)
    if not near(rgb(before, p), RED):
        problems.append("cell %s is %s before the chain, not red" % (cell, rgb(before, p)))
# The blocks above the chain fell a cell (the refill's colours are random): a blue one onto
# each of the chain's two lower cells, a green one onto the blue above the first.
for cell, colour in (((1, 2), BLUE), ((2, 3), BLUE), ((1, 3), GREEN)):
    p = at(*cell)
    if not near(rgb(after, p), colour):
        problems.append("cell %s is %s after the chain, not %s" % (cell, rgb(after, p), colour))
for x in (0, 4):
    for y in range(5):
        p = at(x, y)
        if not near(rgb(before, p), rgb(after, p)):
            problems.append("cell (%d, %d) outside the chain's columns changed" % (x, y))
if problems:
    sys.exit("\n".join(problems))
PY
    ); then
        echo "ok   api $api replay: the chain resolves, uses a move and the board refills where it was"
    else
        fail "api $api replay pictures:"; echo "$result"
    fi
fi

echo "$failures failed"
[ "$failures" = 0 ]
