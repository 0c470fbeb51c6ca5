#!/usr/bin/env bash
# An animated transform in a real player run: the default game's content without its board, plus
# a sprite whose Animation component plays a clip moving it along x from -2 to 2 in one second
# (clamped after). Screenshots of two frames must show the sprite where the curve puts it.
# Usage: AnimationPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK" && cp -r "$SOURCES" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"

python3 - "$WORK/src/mainData.json" <<'PY'
import json, sys
path = sys.argv[1]
d = json.load(open(path))
from BoardlessContent import strip_board
strip_board(d)
ref = lambda file_id, path_id: {"m_FileID": file_id, "m_PathID": path_id}
d["objects"] += [
    {"pathID": 2000, "class": "GameObject", "fields": {
        "m_Name": "Mover", "m_IsActive": True,
        "m_Component": [{"first": 4, "second": ref(0, 2001)}, {"first": 212, "second": ref(0, 2002)},
                        {"first": 111, "second": ref(0, 2003)}]}},
    {"pathID": 2001, "class": "Transform", "fields": {
        "m_GameObject": ref(0, 2000), "m_LocalPosition": {"x": 0, "y": 0, "z": 0},
        "m_LocalRotation": {"x": 0, "y": 0, "z": 0, "w": 1}, "m_LocalScale": {"x": 2, "y": 2, "z": 2},
        "m_Children": [], "m_Father": ref(0, 0)}},
    {"pathID": 2002, "class": "SpriteRenderer", "fields": {
        "m_GameObject": ref(0, 2000), "m_Enabled": True, "m_Sprite": ref(1, 101), "m_Materials": [ref(1, 11)]}},
    {"pathID": 2003, "class": "Animation", "fields": {
        "m_GameObject": ref(0, 2000), "m_Enabled": 1, "m_Animation": ref(0, 2004), "m_Animations": [ref(0, 2004)],
        "m_WrapMode": 8, "m_PlayAutomatically": True}},
    {"pathID": 2004, "class": "AnimationClip", "fields": {
        "m_Name": "slide", "m_SampleRate": 30,
        "m_PositionCurves": [{"path": "", "curve": {"m_PreInfinity": 2, "m_PostInfinity": 2, "m_Curve": [
            {"time": 0, "value": {"x": -2, "y": 0, "z": 0}, "inSlope": {"x": 4, "y": 0, "z": 0},
             "outSlope": {"x": 4, "y": 0, "z": 0}},
            {"time": 1, "value": {"x": 2, "y": 0, "z": 0}, "inSlope": {"x": 4, "y": 0, "z": 0},
             "outSlope": {"x": 4, "y": 0, "z": 0}}]}}]}},
]
json.dump(d, open(path, "w"), indent=1)
PY
game_data "$TOOL" "$WORK/src" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# The sprite's columns in a frame: the mean x of the pixels that are not the background colour.
cat >"$WORK/columns.py" <<'PY'
import sys
from PngPixels import pixels
path, expected, tolerance = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
w, h, rows = pixels(path)
xs = [x for y in range(0, h, 4) for x in range(w) if tuple(rows[y][x * 4:x * 4 + 3]) != (153, 102, 51)]
if not xs:
    sys.exit("no sprite in the frame")
mean = sum(xs) / len(xs)
if abs(mean - expected) > tolerance:
    sys.exit("sprite centred at column %.1f, expected %.1f" % (mean, expected))
print("column %.1f" % mean)
PY

output=$("$PLAYER" --frames 42 --frame-time 0.02 --screenshot 10:"$WORK/f10.png" --screenshot 40:"$WORK/f40.png" \
    "$WORK/game" 2>&1)
status=$?
failures=0
if [ "$status" != 0 ] || grep -qE "Sanitizer|runtime error" <<<"$output"; then
    echo "FAIL player: status $status"; echo "$output"; exit 1
fi
# A perspective camera 10 units away with a 60° field shows 11.55 units over 1136 rows: 98.4
# pixels per unit, the screen's centre at column 320. Frame N has run N steps of 0.02 s, give or
# take one.
for frame in 10 40; do
    expected=$(python3 -c "print(320 + 98.4 * (-2 + 4 * 0.02 * $frame))")
    if result=$(python3 "$WORK/columns.py" "$WORK/f$frame.png" "$expected" 16 2>&1); then
        echo "ok   frame $frame: $result"
    else
        echo "FAIL frame $frame: $result"; failures=$((failures + 1))
    fi
done
exit $failures
