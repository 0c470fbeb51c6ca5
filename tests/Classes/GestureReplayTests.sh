#!/usr/bin/env bash
# A finger held, dragged and lifted over the default game, as the gesture hub of its scene
# reports it to a small logging component beside the hub: touch-down, drag start, the drags,
# touch-up and then the drag's end (seen at the first frame without the finger), with the
# script's points doubled to pixels and y counted from the bottom. The touch-down also writes a
# line to the on-screen debug log: its text shows at the lower right, and is gone 3 s later.
# Usage: GestureReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES
#        SCRIPT_SOURCES WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
# The default level without its first-level hint: the hint's popup would hold the board's input.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
export VANTU_USER_ROOT="$WORK/user"

source "$(dirname "$0")/../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"

cp "$SOURCES"/*.json "$SOURCES"/*.png "$WORK/src/"
if [ -d "$SOURCES/Shaders" ]; then cp -r "$SOURCES/Shaders" "$WORK/src/"; fi
# The logging component goes on the game object that carries the hub; the camera gets a GUI
# layer, which draws the debug log's text.
python3 - "$WORK/src/mainData.json" <<'PY' || exit 1
import json, sys
data = json.load(open(sys.argv[1]))
objects = data["objects"]
hub_script = next(o["pathID"] for o in objects
                  if o["class"] == "MonoScript" and o["fields"]["m_ClassName"] == "GestureManager")
hub = next(o for o in objects if o["class"] == "MonoBehaviour" and o["fields"]["m_Script"]["m_PathID"] == hub_script)
holder = hub["fields"]["m_GameObject"]["m_PathID"]
script_id = max(o["pathID"] for o in objects) + 1
behaviour_id = script_id + 1
objects.append({"pathID": script_id, "class": "MonoScript", "fields": {
    "m_Name": "GestureEventLog", "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": "GestureEventLog",
    "m_Namespace": "Game", "m_AssemblyName": "Game.dll", "m_IsEditorScript": False}})
objects.append({"pathID": behaviour_id, "class": "MonoBehaviour", "fields": {
    "m_GameObject": {"m_FileID": 0, "m_PathID": holder}, "m_Enabled": 1,
    "m_Script": {"m_FileID": 0, "m_PathID": script_id}, "m_Name": ""}})
for o in objects:
    if o["class"] == "MonoManager":
        o["fields"]["m_Scripts"].insert(0, {"m_FileID": 0, "m_PathID": script_id})
    if o["pathID"] == holder:
        o["fields"]["m_Component"].append({"first": 114, "second": {"m_FileID": 0, "m_PathID": behaviour_id}})
camera = next(o["fields"]["m_GameObject"]["m_PathID"] for o in objects if o["class"] == "Camera")
layer_id = behaviour_id + 1
objects.append({"pathID": layer_id, "class": "GUILayer", "fields": {
    "m_GameObject": {"m_FileID": 0, "m_PathID": camera}, "m_Enabled": 1}})
for o in objects:
    if o["pathID"] == camera:
        o["fields"]["m_Component"].append({"first": 92, "second": {"m_FileID": 0, "m_PathID": layer_id}})
json.dump(data, open(sys.argv[1], "w"), indent=1)
PY
game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/game/Data/Managed"

# Points (y down) on a 320 x 568 point view: held still, then moved 10 points a step.
cat >"$WORK/drag.input" <<'IN'
40 touch began 0 100 300
42 touch stationary 0 100 300
44 touch moved 0 110 300
46 touch moved 0 120 300
48 touch moved 0 130 300
50 touch ended 0 130 300
IN
timeout -s KILL 300 "$PLAYER" --frames 205 --frame-time 0.02 --input "$WORK/drag.input" \
    --screenshot "45:$WORK/line.png" --screenshot "200:$WORK/cleared.png" "$WORK/game" >"$WORK/play.log" 2>&1
status=$?
got=$(grep "^GestureEventLog:" "$WORK/play.log" | tr '\n' '|')
want="GestureEventLog: touch down at (200, 536)|GestureEventLog: drag start at (220, 536) by (20, 0)|"
want+="GestureEventLog: drag at (240, 536) by (20, 0)|GestureEventLog: drag at (260, 536) by (20, 0)|"
want+="GestureEventLog: touch up at (260, 536)|GestureEventLog: drag end at (260, 536) by (60, 0)|"
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$WORK/play.log"; then
    echo "FAIL gesture replay: status $status or an error"; tail -40 "$WORK/play.log"; exit 1
fi
if [ "$got" != "$want" ]; then
    echo "FAIL gesture replay: the hub reported"; tr '|' '\n' <<<"$got"; exit 1
fi
echo "ok   gesture replay: touch-down, drag start, drags, touch-up and drag end"

# Light text pixels in the lower right corner: some with the line, none 3 s after it.
if result=$(python3 - "$WORK/line.png" "$WORK/cleared.png" 2>&1 <<'PY'
import sys

from PngPixels import pixels

def light(path):
    width, height, rows = pixels(path)
    count = 0
    for y in range(height - 60, height):
        row = rows[y]
        for x in range(width - 320, width):
            r, g, b = row[x * 4:x * 4 + 3]
            count += min(r, g, b) > 200
    return count

shown, cleared = light(sys.argv[1]), light(sys.argv[2])
if shown < 20 or cleared != 0:
    sys.exit("light pixels at the lower right: %d with the line, %d after 3 s" % (shown, cleared))
print("%d light pixels with the line, none after 3 s" % shown)
PY
); then
    echo "ok   debug log: $result"
else
    echo "FAIL debug log: $result"; exit 1
fi
