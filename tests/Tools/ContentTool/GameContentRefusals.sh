#!/usr/bin/env bash
# The content tool on variants of the default game: each bad value of a table is refused with a
# message naming the value and its bound (and for a level, the level). A map level's price
# multiplier (the levels of sharedassets0), and nav meshes of the first scene that the player
# could not make (mainData, beside the one its navigation settings name). One variant per file:
# the tool reports every refused object of a file in one run.
# Usage: GameContentRefusals.sh CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../../DefaultGame.sh"
TOOL=$1 SOURCES=$2 MANAGED=$3 WORK=$4
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0

# refused NAME FILE EDIT MESSAGE...: the sources with FILE edited by the Python EDIT (on the
# objects list `objects`) are refused, and the tool's errors hold every MESSAGE.
refused() {
    local name=$1 file=$2 edit=$3 message
    shift 3
    rm -rf "$WORK/$name-src" && cp -r "$SOURCES" "$WORK/$name-src"
    python3 - "$WORK/$name-src/$file" "$edit" <<'PY' || { echo "FAIL: editing sources for $name"; exit 1; }
import json, sys
path, edit = sys.argv[1], sys.argv[2]
d = json.load(open(path))
objects = d["objects"]
exec(edit)
json.dump(d, open(path, "w"), indent=1)
PY
    if game_data "$TOOL" "$WORK/$name-src" "$MANAGED" "$WORK/$name/Data" "$WORK/$name.log"; then
        echo "FAIL $name: built"; failures=$((failures + 1)); return
    fi
    for message in "$@"; do
        if grep -qF -- "$message" "$WORK/$name.log"; then echo "ok   $name: $message"
        else echo "FAIL $name: no \"$message\""; cat "$WORK/$name.log"; failures=$((failures + 1)); fi
    done
}

# The map's levels 1 to 4 (titles "Three Chains", "One Move", "First Steps" and the fourth's).
refused prices sharedassets0.assets.json '
levels = [o for o in objects if "priceMultiplier" in o.get("fields", {})]
for level, value in zip(levels, [-3, "NaN", "Infinity", 1e30]):
    level["fields"]["priceMultiplier"] = value
' 'level "Three Chains": the price multiplier -3 is below 0' \
  'level "One Move": the price multiplier must be a finite number' \
  'level "First Steps": the price multiplier must be a finite number' \
  'the price multiplier 1e+30 makes a cost beyond 2147483647 at a price of 1'

# Nav meshes of one square tile, each with one value the player cannot take.
refused navmeshes mainData.json '
square = {"vertices": [[0, 0, 0], [4, 0, 0], [4, 0, 4], [0, 0, 4]]}
def mesh(name, grid, tiles=None):
    source = dict({"tileWidth": 4, "tileDepth": 4, "tiles": tiles or [{"polygons": [square]}]}, **grid)
    return {"class": "NavMesh", "fields": {"m_Name": name, "m_Heightmaps": []}, "navMesh": source}
link = {"start": [1, 0, 1], "end": [3, 0, 3]}
triangle = [[0, 0, 0], [4, 0, 0], [4, 0, 4]]
meshes = [mesh("no tiles", {"maxTiles": 0}), mesh("no polygons", {"maxPolys": 0}),
          mesh("too many polygons", {"maxPolys": 2147483647}), mesh("flat", {"tileWidth": 0}),
          mesh("backwards", {"tileWidth": -10}),
          mesh("twice", {}, [{"polygons": [square]}, {"polygons": [square]}]),
          mesh("links", {}, [{"polygons": [square], "offMeshLinks": [link] * 10000}]),
          mesh("detail", {}, [{"polygons": [{"vertices": square["vertices"][:3], "detailTriangles": [triangle] * 100000}]}])]
first = max(o["pathID"] for o in objects) + 1
for i, m in enumerate(meshes):
    objects.append(dict({"pathID": first + i}, **m))
' '"maxTiles" is 0: at least 1' '"maxPolys" is 0: at least 1' \
  '"maxTiles" 64 and "maxPolys" 2147483647 take 37 bits of a polygon reference: at most 22' \
  '"tileWidth" is 0: a finite number above 0' '"tileWidth" is -10: a finite number above 0' \
  'tile (0, 0) of layer 0 is given twice' \
  'tile (0, 0) of layer 0 holds 10001 polygons with its off-mesh links: "maxPolys" 1024 allows at most 1024' \
  'a polygon of tile (0, 0) of layer 0 has 100000 detail triangles: at most 21844 with its 3 vertices'
exit $((failures > 0))
