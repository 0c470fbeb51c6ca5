#!/usr/bin/env bash
# A script's OnGUI in the real player, driven by scripted touches: a tap on a button makes
# GUI.Button answer true once, in the frame of the release; a tap beside it does nothing; the
# repaint draws the button with the default skin's background and its text into the frame and
# runs a declared window's function; a menu laid out automatically places its buttons, a press
# on one shows in the log and the picture, and a window drags; an exception thrown inside a group
# leaves the mouse of the next script's OnGUI where it was; scripts that destroy GUI scripts
# (themselves too) inside OnGUI do not stop the player.
# Usage: IMGUIPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES
#        SCRIPTS WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
# The player keeps its preferences in the test's folder, not in the home folder, where other
# runs would leave theirs.
export VANTU_USER_ROOT="$WORK/user"
# Played at once: the fresh launch does not go to the start screen.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
failures=0
fail() {
    echo "FAIL $1"; [ -f "$WORK/$2.log" ] && tail -30 "$WORK/$2.log"; failures=$((failures + 1))
}

source "$(dirname "$0")/../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"

# build_game FOLDER SCRIPT...: the default game with the scripts on its board, in $WORK/FOLDER.
build_game() {
    local folder=$1
    shift
    rm -rf "$WORK/src" && mkdir -p "$WORK/src"
    cp "$SOURCES"/*.json "$SOURCES"/*.png "$WORK/src/"
    if [ -d "$SOURCES/Shaders" ]; then cp -r "$SOURCES/Shaders" "$WORK/src/"; fi
    python3 - "$SOURCES/mainData.json" "$WORK/src/mainData.json" "$@" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
objects = data["objects"]
host = next(o for o in objects if o["class"] == "MonoBehaviour")
board = host["fields"]["m_GameObject"]["m_PathID"]
for name in sys.argv[3:]:
    script_id = max(o["pathID"] for o in objects) + 1
    behaviour_id = script_id + 1
    objects.append({"pathID": script_id, "class": "MonoScript", "fields": {
        "m_Name": name, "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": name,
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
    # The scripts' windows and buttons are checked alone, without the level display over them.
    python3 "$HERE/../Classes/WithoutLevelHud.py" "$WORK/src" || exit 1
    # The first game is built whole and keeps its sources; a later one builds only the files
    # that differ from them, into a copy of the first one's data.
    if [ -z "${FIRST_GAME:-}" ]; then
        game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/$folder/Data" "$WORK/tool.log" ||
            { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
        FIRST_GAME=$folder && mv "$WORK/src" "$WORK/src-$folder"
    else
        content_variant "$TOOL" "$WORK/Managed" "$WORK/src-$FIRST_GAME" "$WORK/$FIRST_GAME/Data" "$WORK/src" \
            "$WORK/$folder/Data" || { echo "FAIL: content tool"; cat "$WORK/$folder/Data.log"; exit 1; }
    fi
    rm -rf "$WORK/$folder/Data/Managed" && cp -r "$WORK/Managed" "$WORK/$folder/Data/Managed"
}
build_game game GUIButtonScript GUILayoutMenuScript

# run NAME INPUT [PLAYER ARGUMENTS]: 20 frames of $WORK/$GAME_FOLDER with the input script; the
# log is $WORK/NAME.log, the pictures of frames 4 and 15 $WORK/NAME-before.png and $WORK/NAME.png.
GAME_FOLDER=game
run() {
    local name=$1
    printf '%s\n' "$2" >"$WORK/$name.input"
    shift 2
    timeout -s KILL 300 "$PLAYER" "$@" --frames 20 --frame-time 0.02 --size 320x480 --input "$WORK/$name.input" \
        --screenshot "4:$WORK/$name-before.png" --screenshot "15:$WORK/$name.png" "$WORK/$GAME_FOLDER" >"$WORK/$name.log" 2>&1
    local status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/$name.log"; then
        fail "$name: status $status or a sanitizer report" "$name"; return 1
    fi
}

# A tap inside the button (points of the view; the view has two pixels a point): pressed before
# frame 5, released before frame 7. Scripts count frames from two before the first display call.
FRAME_OFFSET=2
if run tap $'5 touch began 0 40 25\n7 touch ended 0 40 25'; then
    clicks=$(grep -c "GUIButtonScript: clicked in frame" "$WORK/tap.log")
    if [ "$clicks" != 1 ] || ! grep -q "GUIButtonScript: clicked in frame $((7 + FRAME_OFFSET))" "$WORK/tap.log"; then
        fail "tap: $clicks clicks, expected one in the frame of the release" tap
    elif ! grep -q "GUIButtonScript: mouse down at 80,50" "$WORK/tap.log"; then
        fail "tap: the mouse went down elsewhere" tap
    elif ! grep -q "GUIButtonScript: window 7 painted at 20,300" "$WORK/tap.log"; then
        fail "tap: the window's function did not paint" tap
    else
        echo "ok   tap"
    fi
fi

# A tap beside the button, and one that leaves it before the release.
if run beside $'5 touch began 0 100 25\n7 touch ended 0 100 25\n9 touch began 0 40 25\n10 touch moved 0 100 100\n11 touch ended 0 100 100'; then
    if grep -q "GUIButtonScript: clicked" "$WORK/beside.log"; then
        fail "beside: a click" beside
    else
        echo "ok   beside"
    fi
fi

# The same tap once more on an OpenGL ES 2.0 context and on the 3.0 device.
MESA_GLES_VERSION_OVERRIDE=2.0 run tap-es2 $'5 touch began 0 40 25\n7 touch ended 0 40 25' --api 2
MESA_GLES_VERSION_OVERRIDE=3.0 run tap-es3 $'5 touch began 0 40 25\n7 touch ended 0 40 25' --api 3

# The repaint draws the button with the default skin of the built-in resources, on either device:
# its background texture (a light panel of colour 200,205,215 inside a darker rim) fills the
# button's rectangle under its dark text; outside it at the same height there is neither.
for shot in tap tap-es2 tap-es3; do
    if [ ! -f "$WORK/$shot.png" ]; then
        fail "picture $shot: no screenshot" "$shot"
    elif ! python3 - "$WORK/$shot.png" "$HERE/.." <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from PngPixels import pixels
w, h, rows = pixels(sys.argv[1])
def dark(x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if max(rows[y][4 * x:4 * x + 3]) < 60)
def panel(x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if all(abs(a - b) <= 2 for a, b in zip(rows[y][4 * x:4 * x + 3], (200, 205, 215))))
inside, outside = dark(20, 20, 140, 80), dark(180, 20, 300, 80)
skinned, bare = panel(20, 20, 140, 80), panel(0, 0, 320, 18) + panel(142, 20, 320, 80)
print("dark pixels inside", inside, "outside", outside, "; panel pixels inside", skinned, "outside", bare)
sys.exit(0 if inside > 20 and outside == 0 and skinned > 5000 and bare == 0 else 1)
PY
    then
        fail "picture $shot: no skinned background or text drawn in the button" "$shot"
    elif grep -q "could not be loaded" "$WORK/$shot.log"; then
        fail "picture $shot: a built-in resource could not be loaded" "$shot"
    else
        echo "ok   picture $shot"
    fi
done

# The laid-out menu: a tap on PLAY (pixels 0,380 to 120,440) presses it once, in the frame of the
# release, and from then on a label stands at the right end of the row below the menu.
if run menu $'5 touch began 0 30 205\n7 touch ended 0 30 205'; then
    presses=$(grep -c "GUILayoutMenuScript: PLAY pressed in frame" "$WORK/menu.log")
    if [ "$presses" != 1 ] || ! grep -q "GUILayoutMenuScript: PLAY pressed in frame $((7 + FRAME_OFFSET))" "$WORK/menu.log"; then
        fail "menu: $presses presses of PLAY, expected one in the frame of the release" menu
    elif grep -qE "QUIT pressed|Exception([^&]|$)" "$WORK/menu.log"; then
        fail "menu: QUIT pressed or an exception" menu
    elif python3 - "$WORK/menu-before.png" "$WORK/menu.png" "$HERE/.." <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from PngPixels import pixels
def dark(path, x0, y0, x1, y1):
    w, h, rows = pixels(path)
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if max(rows[y][4 * x:4 * x + 3]) < 60)
play = dark(sys.argv[1], 0, 380, 120, 440), dark(sys.argv[2], 0, 380, 120, 440)
quit = dark(sys.argv[2], 180, 380, 300, 440)
label = dark(sys.argv[1], 120, 440, 320, 480), dark(sys.argv[2], 120, 440, 320, 480)
print("dark pixels: PLAY", play, "QUIT", quit, "label before and after", label)
sys.exit(0 if min(play) > 20 and quit > 20 and label[0] == 0 and label[1] > 20 else 1)
PY
    then
        echo "ok   menu"
    else
        fail "menu: the buttons or the label are not where the layout puts them" menu
    fi
fi

# The window in the upper right corner (pixels 200,20 to 300,80), dragged 100 pixels down.
if run drag $'5 touch began 0 125 25\n7 touch moved 0 125 75\n9 touch ended 0 125 75'; then
    if ! grep -q "GUILayoutMenuScript: window dragged to 200,120" "$WORK/drag.log"; then
        fail "drag: the window did not follow the touch" drag
    elif grep -qE "PLAY pressed|Exception([^&]|$)" "$WORK/drag.log"; then
        fail "drag: a press or an exception" drag
    else
        echo "ok   drag"
    fi
fi

# Two scripts that each leave their OnGUI by an exception from inside a group: the second to run
# still reads the mouse where it went down, not shifted by the group the first one left open.
build_game throw GUIThrowInGroupScript GUIExitInGroupScript
GAME_FOLDER=throw
if run throw $'5 touch began 0 40 25\n7 touch ended 0 40 25'; then
    reports=$(grep -cE "GUI(Throw|Exit)InGroupScript: mouse down at " "$WORK/throw.log")
    shifted=$(grep -E "GUI(Throw|Exit)InGroupScript: mouse down at " "$WORK/throw.log" | grep -vcE "at 80,50( |$)")
    if [ "$reports" != 2 ] || [ "$shifted" != 0 ]; then
        fail "throw: $reports reports of the mouse, $shifted of them not at 80,50" throw
    elif ! grep -q "thrown in a group" "$WORK/throw.log"; then
        fail "throw: the ordinary exception was not reported" throw
    else
        echo "ok   throw"
    fi
fi

# Scripts that destroy another GUI script, or themselves, inside OnGUI: the dispatch passes the
# destroyed ones by for the rest of the event and the player goes on.
build_game destroy GUIDestroyOtherScript GUIDestroyedScript GUISelfDestroyScript
GAME_FOLDER=destroy
if run destroy $'5 touch began 0 40 25\n7 touch ended 0 40 25'; then
    if ! grep -q "GUIDestroyOtherScript: destroying the other in frame" "$WORK/destroy.log"; then
        fail "destroy: the other script was not destroyed" destroy
    elif ! grep -q "GUISelfDestroyScript: laid out after its end" "$WORK/destroy.log"; then
        fail "destroy: the script that destroyed itself did not go on" destroy
    elif grep -qE "Exception([^&]|$)" "$WORK/destroy.log"; then
        fail "destroy: an exception" destroy
    else
        echo "ok   destroy"
    fi
fi

exit $((failures > 0))
