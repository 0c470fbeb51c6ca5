#!/usr/bin/env bash
# From a level to the map and back, on both device versions: the default content with the board's
# level made "Three Chains" (and without the first-level hint, whose popup would hold the board's
# input) is won with three chains; its results are continued and the map scene loads, showing the
# player's level (stage 1) with the current-level marker; a tap on the first level's node starts
# the level scene again. The log's scene breadcrumbs give the order of the scenes; the pictures
# show the map's drum (a page's colour at the screen's middle) and the marker's red on the screen.
# Usage: MapReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

cp -r "$SOURCES" "$WORK/src"
sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/src/mainData.json"
python3 - "$WORK/src/mainData.json" <<'PY' || { echo "FAIL: content edit"; exit 1; }
import json, sys

path = sys.argv[1]
data = json.load(open(path))
objects = data["objects"]
named = {o["fields"]["m_Name"]: o["pathID"] for o in objects if o["class"] == "GameObject"}
def source_on(holder):
    return next(o for o in objects if o["class"] == "MonoBehaviour" and "levelIndex" in o["fields"] and
                o["fields"]["m_GameObject"]["m_PathID"] == holder)
wanted, board = source_on(named["Three Chains"]), source_on(named["Board"])
for key, value in wanted["fields"].items():
    if key not in ("m_GameObject", "m_Enabled"):
        board["fields"][key] = value
json.dump(data, open(path, "w"), indent=2)
PY
"$TOOL" build "$WORK/src" "$WORK/game/Data" --managed "$MANAGED" >/dev/null 2>"$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# Three chains of three along the board's middle row; the results' continue button; the first
# level's node on the map (in points, two pixels a point, y down, of the 640 x 1136 screen).
: >"$WORK/play.input"
for start in 40 130 220; do
    cat >>"$WORK/play.input" <<IN
$start touch began 0 112 284
$((start + 2)) touch moved 0 136 284
$((start + 4)) touch moved 0 160 284
$((start + 6)) touch moved 0 184 284
$((start + 8)) touch moved 0 208 284
$((start + 10)) touch ended 0 208 284
IN
done
cat >>"$WORK/play.input" <<IN
560 touch began 0 160 414
$((560 + 2)) touch ended 0 160 414
700 touch began 0 160 150
$((700 + 2)) touch ended 0 160 150
IN

for api in 2 3; do
    log="$WORK/map$api.log"
    VANTU_USER_ROOT="$WORK/user-$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 760 --frame-time 0.02 \
        --input "$WORK/play.input" --screenshot "690:$WORK/map$api.png" "$WORK/game" >"$log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$log"; then
        fail "api $api: status $status or an error"; tail -40 "$log"; continue
    fi
    order=$(grep -E "^Level loaded: " "$log" | tr '\n' '|')
    [ "$order" = "Level loaded: LevelComplete|Level loaded: Map|Level loaded: Board|" ] || fail "api $api: the scenes in the order $order"
    grep -qxF "Map shows level 1" "$log" || fail "api $api: the map does not show level 1"
    grep -qF "The map has nothing to show" "$log" && fail "api $api: the map was not built"
    problems=$(python3 - "$WORK/map$api.png" <<'PY'
import sys

from PngPixels import pixels

# The map's colours (the first page, the current-level marker, the passed level's decoration,
# the level ahead's decoration, the sky) at known pixels of the 640 x 1136 picture.
POINTS = (((320, 650), (77, 179, 77)), ((437, 505), (255, 51, 51)), ((320, 258), (255, 217, 25)),
          ((240, 805), (102, 102, 102)), ((40, 40), (140, 204, 242)))
w, h, rows = pixels(sys.argv[1])
for (x, y), colour in POINTS:
    shown = tuple(rows[y][x * 4:x * 4 + 3])
    if any(abs(a - b) > 24 for a, b in zip(shown, colour)):
        print("%s at %s, not %s" % (shown, (x, y), colour))
PY
)
    [ -z "$problems" ] || fail "api $api map picture: $problems"
    [ $failures = 0 ] && echo "ok   api $api: won, results continued, the map at level 1 with its marker, a node tapped, the level again"
done
echo "$failures failed"
[ "$failures" = 0 ]
