#!/usr/bin/env bash
# A replay in the real player: the default game with a terrain (a level 17 x 17 grid 2 units
# high, its collider placed away from the board) and a ball with a rigid body and a sphere
# collider dropped onto it. The ball's script logs its height once a second: it ends at rest
# on the ground's height plus its radius, and the log has no sanitizer report.
# Usage: TerrainPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES
#        SCRIPTS WORK_FOLDER
set -uo pipefail
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"

source "$(dirname "$0")/../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"

cp "$SOURCES"/*.json "$SOURCES"/*.png "$WORK/src/"
if [ -d "$SOURCES/Shaders" ]; then cp -r "$SOURCES/Shaders" "$WORK/src/"; fi
python3 - "$WORK/src/mainData.json" <<'PY' || { echo "FAIL: editing the sources"; exit 1; }
import json, sys
path = sys.argv[1]
data = json.load(open(path))
objects = data["objects"]
next_id = max(o["pathID"] for o in objects) + 1
def ref(i):
    return {"m_FileID": 0, "m_PathID": i}
def new_id():
    global next_id
    next_id += 1
    return next_id - 1
terrain_data, ground, ground_transform, ground_collider = new_id(), new_id(), new_id(), new_id()
ball, ball_transform, body, sphere, script, behaviour = (new_id() for _ in range(6))
objects.append({"pathID": terrain_data, "class": "TerrainData", "fields": {
    "m_Name": "Ground", "m_Heightmap": {
        "m_Heights": [8192] * (17 * 17), "m_PrecomputedError": [0.0], "m_MinMaxPatchHeights": [0.25, 0.25],
        "m_Width": 17, "m_Height": 17, "m_Levels": 0, "m_Scale": {"x": 1.0, "y": 8.0, "z": 1.0}}}})
def game_object(i, transform, name, components, position):
    objects.append({"pathID": i, "class": "GameObject", "fields": {
        "m_Component": [{"first": c, "second": ref(p)} for c, p in [(4, transform)] + components],
        "m_Layer": 0, "m_Name": name, "m_Tag": 0, "m_IsActive": True}})
    objects.append({"pathID": transform, "class": "Transform", "fields": {
        "m_GameObject": ref(i), "m_LocalRotation": {"x": 0.0, "y": 0.0, "z": 0.0, "w": 1.0},
        "m_LocalPosition": dict(zip("xyz", position)), "m_LocalScale": {"x": 1.0, "y": 1.0, "z": 1.0},
        "m_Children": [], "m_Father": ref(0)}})
game_object(ground, ground_transform, "Ground", [(154, ground_collider)], (100.0, 0.0, 100.0))
objects.append({"pathID": ground_collider, "class": "TerrainCollider", "fields": {
    "m_GameObject": ref(ground), "m_TerrainData": ref(terrain_data)}})
game_object(ball, ball_transform, "Ball", [(54, body), (135, sphere), (114, behaviour)], (108.3, 9.0, 107.6))
objects.append({"pathID": body, "class": "Rigidbody", "fields": {"m_GameObject": ref(ball)}})
objects.append({"pathID": sphere, "class": "SphereCollider", "fields": {"m_GameObject": ref(ball), "m_Radius": 0.5}})
objects.append({"pathID": script, "class": "MonoScript", "fields": {
    "m_Name": "TerrainBallScript", "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": "TerrainBallScript",
    "m_Namespace": "Game", "m_AssemblyName": "Game.dll", "m_IsEditorScript": False}})
objects.append({"pathID": behaviour, "class": "MonoBehaviour", "fields": {
    "m_GameObject": ref(ball), "m_Enabled": 1, "m_Script": ref(script), "m_Name": ""}})
for o in objects:
    if o["class"] == "MonoManager":
        o["fields"]["m_Scripts"].insert(0, ref(script))
json.dump(data, open(path, "w"), indent=1)
PY
"$TOOL" build "$WORK/src" "$WORK/game/Data" --managed "$WORK/Managed" >/dev/null 2>"$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/game/Data/Managed"

timeout -s KILL 300 "$PLAYER" --frames 200 --frame-time 0.02 "$WORK/game" >"$WORK/run.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/run.log"; then
    echo "FAIL: status $status or a sanitizer report"; tail -30 "$WORK/run.log"; exit 1
fi
heights=$(grep -o "TerrainBallScript: height [-0-9.]*" "$WORK/run.log" | awk '{print $3}')
count=$(wc -w <<<"$heights")
last=$(tail -n 1 <<<"$heights")
# The ground is 8192 / 32766 x 8 = 2.0001 high; the ball's radius is 0.5.
if [ "$count" -lt 3 ] || ! awk -v h="$last" 'BEGIN { exit !(h > 2.45 && h < 2.55) }'; then
    echo "FAIL: heights logged: $heights"; tail -30 "$WORK/run.log"; exit 1
fi
echo "ok   the ball rests at $last after $count reports"
