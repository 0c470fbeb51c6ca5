#!/usr/bin/env bash
# The player on the default game with a nav mesh named by the scene's navigation settings: a
# mesh made by the content tool loads without a word; a copy whose mesh bytes are cut short
# reports "Creating NavMesh failed" at the asset's load and again at the settings' rebuild, each
# followed by a line naming the asset and the reason, and the game goes on.
# Usage: NavMeshPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
# The player keeps its preferences in the test's folder, not in the home folder, where other
# runs would leave theirs.
export VANTU_USER_ROOT="$WORK/user"
failures=0

# scene NAME MESH: the default sources with a NavMesh (fields or source given as JSON) named by
# the settings, built into $WORK/NAME.
scene() {
    local name=$1 mesh=$2
    rm -rf "$WORK/$name-src" && cp -r "$SOURCES" "$WORK/$name-src"
    python3 - "$WORK/$name-src/mainData.json" "$mesh" <<'PY' || { echo "FAIL: editing sources for $name"; exit 1; }
import json, sys
path, mesh = sys.argv[1], json.loads(sys.argv[2])
d = json.load(open(path))
settings = next(o for o in d["objects"] if o["class"] == "NavMeshSettings")
mesh_id = max(o["pathID"] for o in d["objects"]) + 1
d["objects"].append(dict({"pathID": mesh_id, "class": "NavMesh"}, **mesh))
settings["fields"]["m_NavMesh"] = {"m_FileID": 0, "m_PathID": mesh_id}
json.dump(d, open(path, "w"), indent=1)
PY
    game_data "$TOOL" "$WORK/$name-src" "$MANAGED" "$WORK/$name/Data" "$WORK/tool.log" ||
        { echo "FAIL: content tool on $name"; cat "$WORK/tool.log"; exit 1; }
    cp -r "$MANAGED" "$WORK/$name/Data/Managed"
}

# run NAME COUNT [LINE]: the player runs to its end, printing the failure line COUNT times (as
# LINE, naming the asset and the reason, when given).
run() {
    local name=$1 count=$2 line=${3:-Creating NavMesh failed} output status lines
    output=$(timeout 300 "$PLAYER" --frames 5 --frame-time 0.02 "$WORK/$name" 2>&1)
    status=$?
    lines=$(grep -cF "$line" <<<"$output")
    if [ "$status" != 0 ]; then echo "FAIL $name: status $status"; echo "$output" | tail -20; failures=$((failures + 1))
    elif grep -qE "Sanitizer|runtime error" <<<"$output"; then echo "FAIL $name: sanitizer report"; echo "$output"; failures=$((failures + 1))
    elif [ "$lines" != "$count" ]; then echo "FAIL $name: $lines failure lines, expected $count"; echo "$output" | tail -20; failures=$((failures + 1))
    else echo "ok   $name"; fi
}

scene good '{"fields": {"m_Name": "Floor", "m_Heightmaps": []}, "navMesh": {"tileWidth": 4, "tileDepth": 4,
  "tiles": [{"polygons": [{"vertices": [[0, 0, 0], [0, 0, 4], [4, 0, 4], [4, 0, 0]]}]}]}}'
run good 0
# "TESM", version 1, one tile, and nothing after the grid.
scene cut '{"fields": {"m_Name": "Cut", "m_MeshData": [84, 69, 83, 77, 1, 0, 0, 0, 1, 0, 0, 0], "m_Heightmaps": []}}'
run cut 2 "The NavMesh \"Cut\" cannot be made: the data holds 12 bytes, less than the 40 of a tile set's header"
exit $((failures > 0))
