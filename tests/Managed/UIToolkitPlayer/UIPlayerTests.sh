#!/usr/bin/env bash
# Texture widgets and atlas sprites of the interface toolkit in the real player on both OpenGL ES
# versions: the default game with two scripts that build interfaces when they start (finding the
# kit's shaders through the default content's shader list), checked on a screenshot.
# Usage: UIPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"
failures=0

source "$(dirname "$0")/../../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"

cp -r "$SOURCES"/. "$WORK/src/"
python3 - "$SOURCES/mainData.json" "$WORK/src/mainData.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
objects = data["objects"]
host = next(o for o in objects if o["class"] == "MonoBehaviour")
board = host["fields"]["m_GameObject"]["m_PathID"]
next_id = max(o["pathID"] for o in objects) + 1
for scenario in ("UIPanelScenario", "UISpriteScenario"):
    script_id, behaviour_id = next_id, next_id + 1
    next_id += 2
    objects.append({"pathID": script_id, "class": "MonoScript", "fields": {
        "m_Name": scenario, "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": scenario,
        "m_Namespace": "Game", "m_AssemblyName": "Game.dll", "m_IsEditorScript": False}})
    objects.append({"pathID": behaviour_id, "class": "MonoBehaviour", "fields": {
        "m_GameObject": {"m_FileID": 0, "m_PathID": board}, "m_Enabled": 1,
        "m_Script": {"m_FileID": 0, "m_PathID": script_id}, "m_Name": ""}})
    for o in objects:
        if o["class"] == "MonoManager":
            o["fields"]["m_Scripts"].insert(0, {"m_FileID": 0, "m_PathID": script_id})
        if o["pathID"] == board:
            o["fields"]["m_Component"].append({"first": 114, "second": {"m_FileID": 0, "m_PathID": behaviour_id}})
json.dump(data, open(sys.argv[2], "w"), indent=1)
PY
"$TOOL" build "$WORK/src" "$WORK/game/Data" --managed "$WORK/Managed" >/dev/null 2>"$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/game/Data/Managed"

for api in 2 3; do
    name=es$api
    MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 8 --frame-time 0.02 \
        --size 256x256 --screenshot "6:$WORK/$name.png" "$WORK/game" >"$WORK/$name.log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/$name.log" ||
        ! grep -q "UIPanelScenario: built" "$WORK/$name.log" || ! grep -q "UISpriteScenario: built" "$WORK/$name.log"; then
        echo "FAIL $name: status $status, a sanitizer report or no interface"; tail -30 "$WORK/$name.log"
        failures=$((failures + 1)); continue
    fi
    if python3 - "$WORK/$name.png" <<'PY'
import sys
from PngPixels import pixels
w, h, rows = pixels(sys.argv[1])
# The pixel whose centre is interface point (x + 0.5, y + 0.5); the origin is the screen's centre.
def at(x, y):
    row = rows[h // 2 - 1 - y]
    return tuple(row[4 * (w // 2 + x):4 * (w // 2 + x) + 3])
def grey(p, low, high):
    return p[0] == p[1] == p[2] and low <= p[0] <= high
RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)
checks = [
    ("frame border", at(-104, 80) == RED), ("frame top border", at(-80, 102) == RED),
    ("frame centre", at(-80, 80) == GREEN), ("outside the frame", at(-106, 80) == BLACK),
    ("the deeper widget on top", at(40, 80) == RED), ("the lower one beside it", at(23, 80) == BLUE),
    ("half alpha", grey(at(-80, 0), 0x7C, 0x82)),
    ("soft clip inside", at(40, 0) == WHITE), ("soft clip edge", grey(at(27, 0), 0x60, 0x80)),
    ("soft clip outside", at(18, 0) == BLACK),
    ("nested intersection", at(-80, -80) == WHITE), ("outer only", at(-96, -80) == BLACK),
    ("inner only", at(-64, -80) == BLACK),
    ("masked out", at(32, -80) == BLACK), ("masked in", at(48, -80) == WHITE),
    ("turned centre", at(100, 0) == WHITE), ("turned corner above", at(100, 15) == WHITE),
    ("turned cut", at(110, 10) == BLACK),
    # Atlas sprites: radial fills at a quarter and three quarters, 8-unit tiles, a sliced
    # sprite whose wide red border the flip moved to the right.
    ("quarter fill", at(88, 104) == WHITE), ("quarter fill empty", at(104, 104) == BLACK),
    ("quarter fill empty below", at(88, 88) == BLACK),
    ("three quarters", at(88, -88) == WHITE), ("three quarters below", at(104, -104) == WHITE),
    ("three quarters empty", at(104, -88) == BLACK),
    ("tile red", at(-15, -114) == RED), ("tile green", at(-10, -114) == GREEN),
    ("tile blue", at(-15, -119) == BLUE), ("tile white", at(-10, -119) == WHITE),
    ("next tile red", at(-7, -114) == RED), ("tile above blue", at(-15, -111) == BLUE),
    ("flipped narrow border", at(-12, 112) == BLUE), ("flipped centre", at(0, 112) == GREEN),
    ("flipped wide border", at(9, 112) == RED), ("outside the sliced sprite", at(12, 112) == BLACK),
]
bad = [name for name, ok in checks if not ok]
if bad:
    print("wrong pixels: " + ", ".join(bad))
    sys.exit(1)
PY
    then
        echo "ok   $name"
    else
        echo "FAIL $name: the picture"; failures=$((failures + 1))
    fi
done
[ $failures = 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
