#!/usr/bin/env bash
# The interface toolkit in the real player, checked on screenshots, each scenario on one OpenGL ES
# version (how the two versions draw is the graphics device's suites' to check): on 2.0 the default
# game with two scripts that build interfaces of texture widgets and atlas sprites when they start
# (finding the kit's shaders through the default content's shader list); on 3.0 the default game
# with a script that builds a root with the widget tools and logs lines on the debug overlay,
# against the plain default game; and on 2.0 the default game with a script that draws labels in
# the default content's UI font.
# Usage: UIPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER ROOT_SCRIPTS
set -uo pipefail
source "$(dirname "$0")/../../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7 ROOT_SCRIPTS=$8
rm -rf "$WORK" && mkdir -p "$WORK"
export VANTU_USER_ROOT="$WORK/user"
failures=0

source "$(dirname "$0")/../../GameAssembly.sh"
declare -A FIRST_GAME

# build_game NAME SCRIPTS [CLASS...]: the default game in $WORK/NAME/game with the scripts
# compiled into its Game.dll and a behaviour of each CLASS on the board's object.
build_game() {
    local name=$1 scripts=$2 dir="$WORK/$1"
    shift 2
    mkdir -p "$dir/Managed" "$dir/src"
    game_assembly "$MANAGED" "$GAME" "$scripts" "$dir/Managed"
    cp -r "$SOURCES"/. "$dir/src/"
    # Without the first-level hint, whose popup would stand over the scenarios' widgets.
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$dir/src/mainData.json"
    if [ $# -gt 0 ]; then
        python3 - "$SOURCES/mainData.json" "$dir/src/mainData.json" "$@" <<'PY'
import json, sys
data = json.load(open(sys.argv[2]))
objects = data["objects"]
host = next(o for o in objects if o["class"] == "MonoBehaviour")
board = host["fields"]["m_GameObject"]["m_PathID"]
next_id = max(o["pathID"] for o in objects) + 1
for scenario in sys.argv[3:]:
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
    fi
    # Without the level display: its widgets would cover the pictures.
    python3 "$(dirname "$0")/../../Classes/WithoutLevelHud.py" "$dir/src" || exit 1
    # The first game of a script folder is built whole; a later one, whose assembly holds the same
    # scripts, builds only the files that differ, into a copy of the first one's data.
    local first=${FIRST_GAME[$scripts]:-}
    if [ -z "$first" ]; then
        game_data "$TOOL" "$dir/src" "$dir/Managed" "$dir/game/Data" "$dir/tool.log" ||
            { echo "FAIL: content tool for $name"; cat "$dir/tool.log"; exit 1; }
        FIRST_GAME[$scripts]=$name
    else
        content_variant "$TOOL" "$dir/Managed" "$WORK/$first/src" "$WORK/$first/game/Data" "$dir/src" "$dir/game/Data" ||
            { echo "FAIL: content tool for $name"; cat "$dir/game/Data.log"; exit 1; }
    fi
    rm -rf "$dir/game/Data/Managed" && cp -r "$dir/Managed" "$dir/game/Data/Managed"
}

build_game panels "$SCRIPTS" UIPanelScenario UISpriteScenario
build_game plain "$ROOT_SCRIPTS"
build_game root "$ROOT_SCRIPTS" UIRootScenario
build_game labels "$SCRIPTS" UILabelScenario

api=2
name=es$api
MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 8 --frame-time 0.02 \
    --size 256x256 --screenshot "6:$WORK/$name.png" "$WORK/panels/game" >"$WORK/$name.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/$name.log" ||
    ! grep -q "UIPanelScenario: built" "$WORK/$name.log" || ! grep -q "UISpriteScenario: built" "$WORK/$name.log"; then
    echo "FAIL $name: status $status, a sanitizer report or no interface"; tail -30 "$WORK/$name.log"
    failures=$((failures + 1))
elif python3 - "$WORK/$name.png" <<'PY'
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
# A root built by the tools draws over the game, whose camera keeps drawing everything else.
api=3
ok=1
for run in plain root; do
    name=$run-es$api
    MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 8 --frame-time 0.02 \
        --size 256x256 --screenshot "6:$WORK/$name.png" "$WORK/$run/game" >"$WORK/$name.log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/$name.log"; then
        echo "FAIL $name: status $status or a sanitizer report"; tail -30 "$WORK/$name.log"; ok=0
    fi
done
if [ $ok = 1 ] && ! grep -q "UIRootScenario: built on layer 5" "$WORK/root-es$api.log"; then
    echo "FAIL root-es$api: no root on the interface layer"; tail -30 "$WORK/root-es$api.log"; ok=0
fi
if [ $ok = 1 ] && python3 - "$WORK/plain-es$api.png" "$WORK/root-es$api.png" <<'PY'
import sys
from PngPixels import pixels
w, h, plain = pixels(sys.argv[1])
_, _, built = pixels(sys.argv[2])
def at(rows, x, y):
    return tuple(rows[y][4 * x:4 * x + 3])
# The widget covers columns 176..207 and rows 112..143 (from the top); the overlay's lines
# lie in the top-left corner.
def in_widget(x, y):
    return 176 <= x < 208 and 112 <= y < 144
def in_overlay(x, y):
    return x < 160 and y < 80
bad = []
if not all(at(built, x, y) == (255, 255, 255) for x, y in [(177, 113), (192, 128), (206, 142)]):
    bad.append("the widget")
if at(built, 174, 128) != at(plain, 174, 128):
    bad.append("the game beside the widget")
text = sum(1 for y in range(80) for x in range(160) if at(built, x, y) != at(plain, x, y))
if text < 40:
    bad.append("the overlay's text (%d pixels changed)" % text)
rest = [(x, y) for y in range(h) for x in range(w) if not in_widget(x, y) and not in_overlay(x, y)]
changed = sum(1 for x, y in rest if at(built, x, y) != at(plain, x, y))
if changed > len(rest) // 200:
    bad.append("the game elsewhere (%d pixels changed)" % changed)
if bad:
    print("wrong pixels: " + ", ".join(bad))
    sys.exit(1)
PY
then
    echo "ok   root-es$api"
elif [ $ok = 1 ]; then
    echo "FAIL root-es$api: the picture"; failures=$((failures + 1))
else
    failures=$((failures + 1))
fi
# Labels in the UI font: glyphs inside their boxes only, a shadow moved in its colour, a
# gradient from top to bottom and a shrunk text inside its rectangle.
api=2
name=labels-es$api
MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 8 --frame-time 0.02 \
    --size 256x256 --screenshot "6:$WORK/$name.png" "$WORK/labels/game" >"$WORK/$name.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/$name.log" ||
    ! grep -q "UILabelScenario: built with the UI font" "$WORK/$name.log" ||
    ! grep -q "UILabelScenario: shrunk below full size" "$WORK/$name.log"; then
    echo "FAIL $name: status $status, a sanitizer report, no labels in the UI font or none shrunk"
    tail -30 "$WORK/$name.log"; failures=$((failures + 1))
elif python3 - "$WORK/$name.png" <<'PY'
import sys
from PngPixels import pixels
w, h, rows = pixels(sys.argv[1])
def at(x, y):
    row = rows[h // 2 - 1 - y]
    return tuple(row[4 * (w // 2 + x):4 * (w // 2 + x) + 3])
def quarter(left, top):
    xs = range(-w // 2, 0) if left else range(0, w // 2)
    ys = range(0, h // 2) if top else range(-h // 2, 0)
    return [(x, y) for y in ys for x in xs]
def white(p):
    return min(p) > 0x80
def red(p):
    return p[0] > 0x80 and p[1] < 0x40 and p[2] < 0x40
def lit(p):
    return max(p) >= 0x30
def split(points, test, x0, y0, x1, y1):
    inside = sum(1 for x, y in points if test(at(x, y)) and x0 <= x < x1 and y0 <= y < y1)
    return inside, sum(1 for x, y in points if test(at(x, y))) - inside
bad = []
inside, outside = split(quarter(True, True), white, -104, 44, -24, 84)
if inside < 20 or outside:
    bad.append("plain: %d white pixels in the box, %d outside" % (inside, outside))
shadow = quarter(False, True)
inside, outside = split(shadow, red, 28, 40, 108, 80)
if inside < 20 or outside:
    bad.append("shadow: %d red pixels in the moved box, %d outside" % (inside, outside))
right = lambda test: max([x for x, y in shadow if test(at(x, y))] or [-1])
if right(red) <= right(white):
    bad.append("shadow: not to the right of the text")
gradient = [(x, y) for x, y in quarter(True, False) if lit(at(x, y))]
if gradient:
    top, bottom = max(y for _, y in gradient), min(y for _, y in gradient)
    brightest = lambda row: max((at(x, row) for x in range(-104, -24)), key=sum)
    high, low = brightest(top - 1), brightest(bottom + 1)
    if top - bottom < 12 or not (high[0] > low[0] and low[2] > high[2]):
        bad.append("gradient: rows %d..%d, top %s, bottom %s" % (bottom, top, high, low))
else:
    bad.append("gradient: nothing drawn")
inside, outside = split(quarter(False, False), lit, 34, -74, 94, -54)
if inside < 20 or outside:
    bad.append("shrunk: %d lit pixels in its rectangle, %d outside" % (inside, outside))
if bad:
    print("wrong pixels: " + "; ".join(bad))
    sys.exit(1)
PY
then
    echo "ok   $name"
else
    echo "FAIL $name: the picture"; failures=$((failures + 1))
fi
[ $failures = 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
