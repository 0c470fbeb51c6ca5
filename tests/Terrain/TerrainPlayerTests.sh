#!/usr/bin/env bash
# A replay in the real player: the default game with the tests' terrain (a flat 65 x 65 grid 2
# units high from the content tool's terrain source, placed by a "Terrain" script away from the
# board, with its collider), a camera looking down on it in a corner of the screen, and a ball
# with a rigid body and a sphere collider dropped onto it. The ball's script logs its height
# once a second: it ends at rest on the ground's height plus its radius; the screenshot shows
# the terrain's two splat colours where the alphamap puts them, the green grass of one detail
# layer along the far edge, the cyan cubes of a detail mesh layer in a band near the camera and
# its one tree (an inactive prefab of two submeshes drawn as a mesh tree, with a capsule that a
# second ball lands on), and the log has no sanitizer report and no missing terrain shader. Then
# the camera flies back along its view, and two more screenshots show the tree in the
# cross-fade band and as a billboard.
# Usage: TerrainPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES
#        SCRIPTS WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
# The player keeps its preferences in the test's folder, not in the home folder, where other
# runs would leave theirs.
export VANTU_USER_ROOT="$WORK/user"
# Played at once: the fresh launch does not go to the start screen.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"startScene": "Start"/"startScene": ""/' -e 's/"id": "first-level"/"id": ""/' \
        "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"

source "$(dirname "$0")/../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"

cp "$SOURCES"/*.json "$SOURCES"/*.png "$WORK/src/"
if [ -d "$SOURCES/Shaders" ]; then cp -r "$SOURCES/Shaders" "$WORK/src/"; fi
HERE="$(cd "$(dirname "$0")" && pwd)"
python3 "$HERE/Content/make-images" "$WORK/src" || { echo "FAIL: the test terrain's images"; exit 1; }
python3 - "$WORK/src/mainData.json" "$HERE/Content/TestTerrain.json" <<'PY' || { echo "FAIL: editing the sources"; exit 1; }
import json, sys
path = sys.argv[1]
data = json.load(open(path))
terrain = json.load(open(sys.argv[2]))["objects"]
objects = data["objects"]
objects.extend(terrain)
def ref(i):
    return {"m_FileID": 0, "m_PathID": i}
ball, ball_transform, body, sphere, script, behaviour = range(6512, 6518)
objects.append({"pathID": ball, "class": "GameObject", "fields": {
    "m_Component": [{"first": c, "second": ref(p)} for c, p in [(4, ball_transform), (54, body), (135, sphere),
                                                                 (114, behaviour)]],
    "m_Layer": 0, "m_Name": "Ball", "m_Tag": 0, "m_IsActive": True}})
objects.append({"pathID": ball_transform, "class": "Transform", "fields": {
    "m_GameObject": ref(ball), "m_LocalRotation": {"x": 0.0, "y": 0.0, "z": 0.0, "w": 1.0},
    "m_LocalPosition": {"x": 108.3, "y": 9.0, "z": 107.6}, "m_LocalScale": {"x": 1.0, "y": 1.0, "z": 1.0},
    "m_Children": [], "m_Father": ref(0)}})
objects.append({"pathID": body, "class": "Rigidbody", "fields": {"m_GameObject": ref(ball)}})
objects.append({"pathID": sphere, "class": "SphereCollider", "fields": {"m_GameObject": ref(ball), "m_Radius": 0.5}})
objects.append({"pathID": script, "class": "MonoScript", "fields": {
    "m_Name": "TerrainBallScript", "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": "TerrainBallScript",
    "m_Namespace": "Game", "m_AssemblyName": "Game.dll", "m_IsEditorScript": False}})
objects.append({"pathID": behaviour, "class": "MonoBehaviour", "fields": {
    "m_GameObject": ref(ball), "m_Enabled": 1, "m_Script": ref(script), "m_Name": ""}})
# A second ball dropped onto the tree: it lands on the capsule the terrain collider makes from
# the prefab's capsule collider (radius 0.4 x 2, height 4 x 2, centre 2 x 2 up from the ground).
tree_ball, tree_transform, tree_body, tree_sphere, tree_behaviour = range(6538, 6543)
objects.append({"pathID": tree_ball, "class": "GameObject", "fields": {
    "m_Component": [{"first": c, "second": ref(p)} for c, p in [(4, tree_transform), (54, tree_body),
                                                                 (135, tree_sphere), (114, tree_behaviour)]],
    "m_Layer": 0, "m_Name": "TreeBall", "m_Tag": 0, "m_IsActive": True}})
objects.append({"pathID": tree_transform, "class": "Transform", "fields": {
    "m_GameObject": ref(tree_ball), "m_LocalRotation": {"x": 0.0, "y": 0.0, "z": 0.0, "w": 1.0},
    "m_LocalPosition": {"x": 138.4, "y": 14.0, "z": 138.4}, "m_LocalScale": {"x": 1.0, "y": 1.0, "z": 1.0},
    "m_Children": [], "m_Father": ref(0)}})
objects.append({"pathID": tree_body, "class": "Rigidbody", "fields": {"m_GameObject": ref(tree_ball)}})
objects.append({"pathID": tree_sphere, "class": "SphereCollider", "fields": {"m_GameObject": ref(tree_ball),
                                                                            "m_Radius": 0.5}})
objects.append({"pathID": tree_behaviour, "class": "MonoBehaviour", "fields": {
    "m_GameObject": ref(tree_ball), "m_Enabled": 1, "m_Script": ref(script), "m_Name": ""}})
# The terrain camera flies back along a straight path after frame 205.
path_script, path_behaviour = 6551, 6552
objects.append({"pathID": path_script, "class": "MonoScript", "fields": {
    "m_Name": "TerrainCameraPath", "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": "TerrainCameraPath",
    "m_Namespace": "Game", "m_AssemblyName": "Game.dll", "m_IsEditorScript": False}})
objects.append({"pathID": path_behaviour, "class": "MonoBehaviour", "fields": {
    "m_GameObject": ref(6509), "m_Enabled": 1, "m_Script": ref(path_script), "m_Name": ""}})
for o in objects:
    if o["class"] == "MonoManager":
        o["fields"]["m_Scripts"][0:0] = [ref(path_script), ref(script), ref(6508)]
    if o["pathID"] == 6509 and o["class"] == "GameObject":
        o["fields"]["m_Component"].append({"first": 114, "second": ref(path_behaviour)})
json.dump(data, open(path, "w"), indent=1)
PY
game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/game/Data/Managed"

timeout -s KILL 300 "$PLAYER" --frames 265 --frame-time 0.02 --size 320x480 --screenshot 200:"$WORK/shot.png" \
    --screenshot 235:"$WORK/shot235.png" --screenshot 265:"$WORK/shot265.png" "$WORK/game" >"$WORK/run.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/run.log"; then
    echo "FAIL: status $status or a sanitizer report"; tail -30 "$WORK/run.log"; exit 1
fi
if grep -q "Unable to find shaders used for the terrain engine" "$WORK/run.log"; then
    echo "FAIL: the terrain shaders are missing"; grep "Unable to find shaders" "$WORK/run.log"; exit 1
fi
heights=$(grep -o "TerrainBallScript: Ball height [-0-9.]*" "$WORK/run.log" | awk '{print $4}')
count=$(wc -w <<<"$heights")
last=$(tail -n 1 <<<"$heights")
# The ground is 8224 / 32766 x 8 = 2.008 high; the ball's radius is 0.5.
if [ "$count" -lt 3 ] || ! awk -v h="$last" 'BEGIN { exit !(h > 2.45 && h < 2.55) }'; then
    echo "FAIL: heights logged: $heights"; tail -30 "$WORK/run.log"; exit 1
fi
echo "ok   the ball rests at $last after $count reports"
# On the tree's capsule: its top stands 2.008 + 8 high; the ball's radius is 0.5.
on_tree=$(grep -o "TerrainBallScript: TreeBall height [-0-9.]*" "$WORK/run.log" | awk '{print $4}' | tail -n 1)
if [ -z "$on_tree" ] || ! awk -v h="$on_tree" 'BEGIN { exit !(h > 10.4 && h < 10.6) }'; then
    echo "FAIL: the ball over the tree ends at '$on_tree'"; tail -30 "$WORK/run.log"; exit 1
fi
echo "ok   the ball over the tree rests on its capsule at $on_tree"

# The terrain camera (the lower left quarter of the screen) looks down at 60 degrees on the
# terrain: the left half of what it sees is the red splat, the right half the blue one, and
# across the top of the terrain stands the grass band.
python3 - "$WORK/shot.png" "$(dirname "$0")/.." <<'PY' || exit 1
import sys
sys.path.insert(0, sys.argv[2])
from PngPixels import pixels
w, h, rows = pixels(sys.argv[1])
def at(x, y):
    return tuple(rows[y][4 * x:4 * x + 3])
left, right = at(w // 8, h * 3 // 4), at(w * 3 // 8, h * 3 // 4)
red = left[0] > 200 and left[1] < 60 and left[2] < 60
blue = right[2] > 200 and right[0] < 60 and right[1] < 60
if not (red and blue):
    print("FAIL: the ground shows %s on the left and %s on the right" % (left, right))
    sys.exit(1)
print("ok   the ground shows the red splat at %s and the blue one at %s" % (left, right))
grass = [at(w * i // 16, h * 285 // 480) for i in (1, 4, 7)]
if not all(g[1] > 120 and g[0] < 60 and g[2] < 60 for g in grass):
    print("FAIL: the grass band shows %s" % grass)
    sys.exit(1)
print("ok   the grass band shows %s" % grass)
# The tree (its trunk yellow, its crown magenta) stands on the blue half as a mesh tree.
def count(match):
    return sum(1 for y in range(h // 2, h) for x in range(w // 2) if match(at(x, y)))
crown = count(lambda p: p[0] > 200 and p[1] < 60 and p[2] > 200)
trunk = count(lambda p: p[0] > 200 and p[1] > 200 and p[2] < 60)
if crown < 20 or trunk < 5:
    print("FAIL: the tree shows %d crown and %d trunk pixels" % (crown, trunk))
    sys.exit(1)
print("ok   the tree shows %d crown and %d trunk pixels" % (crown, trunk))
# The detail meshes (cyan cubes of a vertex-lit layer) in their band near the camera.
stones = count(lambda p: p[0] < 60 and p[1] > 200 and p[2] > 200)
if stones < 100:
    print("FAIL: the detail meshes show %d pixels" % stones)
    sys.exit(1)
print("ok   the detail meshes show %d pixels" % stones)
PY

# Flying back along its view the camera keeps the tree near one place in its picture: at frame
# 235 (32 to 45 units away: the cross-fade band from 40 to 50) a squashed mesh tree, at frame
# 265 (its leaf 54 units away, beyond the mesh range) a billboard of the tree's picture from the
# imposter strip, crown and trunk.
python3 - "$WORK" "$(dirname "$0")/.." <<'PY' || exit 1
import sys
sys.path.insert(0, sys.argv[2])
from PngPixels import pixels
centres = {}
for frame, least_crown, least_trunk in ((235, 150, 5), (265, 60, 1)):
    w, h, rows = pixels("%s/shot%d.png" % (sys.argv[1], frame))
    def at(x, y):
        return tuple(rows[y][4 * x:4 * x + 3])
    crown = [(x, y) for y in range(h // 2, h) for x in range(w // 2) if at(x, y)[0] > 200 and at(x, y)[1] < 60 and at(x, y)[2] > 200]
    trunk = [(x, y) for y in range(h // 2, h) for x in range(w // 2) if at(x, y)[0] > 200 and at(x, y)[1] > 200 and at(x, y)[2] < 60]
    if len(crown) < least_crown or len(trunk) < least_trunk:
        print("FAIL: at frame %d the tree shows %d crown and %d trunk pixels" % (frame, len(crown), len(trunk)))
        sys.exit(1)
    centres[frame] = (sum(x for x, _ in crown) / len(crown), sum(y for _, y in crown) / len(crown))
    print("ok   at frame %d the tree shows %d crown and %d trunk pixels around %s" %
          (frame, len(crown), len(trunk), tuple(round(c) for c in centres[frame])))
(x1, y1), (x2, y2) = centres[235], centres[265]
if abs(x1 - x2) > 20 or abs(y1 - y2) > 30:
    print("FAIL: the tree moved from %s to %s in the picture" % (centres[235], centres[265]))
    sys.exit(1)
PY
