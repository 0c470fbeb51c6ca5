#!/usr/bin/env bash
# The popups of the default game's first level, on both device versions: the first-level hint opens
# at the start over the board, its first page showing its picture (the block sheet, red in its top
# left cells); a tap on its close control closes it, and with it the picture; a second run on the
# same preferences offers the hint no more.
# Usage: PopupReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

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
[ $failures = 0 ] && echo "PopupReplayTests passed"
exit $((failures > 0))
