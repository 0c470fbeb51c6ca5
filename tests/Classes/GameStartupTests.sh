#!/usr/bin/env bash
# The default game as it starts: input is locked behind the busy overlay until the board first
# takes input, so a chain dragged while the blocks drop in plays no move and the same chain
# afterwards does; leaving the game and coming back each reschedule the reminders. A scenario
# script opens a message box, and a tap on its confirm button reaches the callback with true;
# another sees the screen's size through the first scene's camera as the scene awakes.
# Usage: GameStartupTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES
#        SCRIPT_SOURCES WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
# The default level without its first-level hint: the hint's popup would hold the board's input.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}
run_failed() {
    [ "$1" != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$2"
}

game_data "$TOOL" "$SOURCES" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# The chain of BoardReplayTests.sh (three red blocks up to the right from the middle row), once
# while the blocks drop in and once after the board took input.
cat >"$WORK/chains.input" <<'IN'
4 touch began 0 112 284
6 touch moved 0 136 260
8 touch moved 0 160 236
10 touch moved 0 184 212
12 touch moved 0 208 188
14 touch ended 0 208 188
60 touch began 0 112 284
62 touch moved 0 136 260
64 touch moved 0 160 236
66 touch moved 0 184 212
68 touch moved 0 208 188
70 touch ended 0 208 188
IN
VANTU_USER_ROOT="$WORK/user-play" timeout -s KILL 300 "$PLAYER" --frames 130 --frame-time 0.02 \
    --input "$WORK/chains.input" --pause-at 100 --resume-at 110 "$WORK/game" >"$WORK/play.log" 2>&1
status=$?
if run_failed $status "$WORK/play.log"; then
    fail "start-up run: status $status or an error"; tail -40 "$WORK/play.log"
else
    start=$(grep -n "^Begin operation Startup" "$WORK/play.log" | head -1 | cut -d: -f1)
    end=$(grep -n "^End operation Startup" "$WORK/play.log" | head -1 | cut -d: -f1)
    moves=$(grep -n "^Board: move 1 of" "$WORK/play.log" | cut -d: -f1)
    if [ -z "$start" ] || [ -z "$end" ]; then
        fail "the start-up operation is begun and ended"
    elif [ "$(grep -c "^Board: move " "$WORK/play.log")" != 1 ] || [ -z "$moves" ] || [ "$moves" -lt "$end" ]; then
        fail "one move, played after the start-up lock went: $(grep "^Board: move \|^End operation Startup" "$WORK/play.log" | tr '\n' '|')"
    else
        echo "ok   the early chain plays no move, the one after start-up does"
    fi
    if [ "$(grep -c "^Reminders scheduled: 2" "$WORK/play.log")" -lt 2 ]; then
        fail "pausing and resuming each reschedule the reminders: $(grep -c "^Reminders scheduled" "$WORK/play.log") lines"
    else
        echo "ok   the reminders rescheduled on pause and on resume"
    fi
fi

# The scenario: the script on the board's object opens the box; the confirm button of a box at
# interface scale 2 on the 640 x 1136 screen is at pixels (220..420, 836..896), points (160, 433).
source "$(dirname "$0")/../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"
cp "$SOURCES"/*.json "$SOURCES"/*.png "$WORK/src/"
if [ -d "$SOURCES/Shaders" ]; then cp -r "$SOURCES/Shaders" "$WORK/src/"; fi
python3 - "$WORK/src/mainData.json" <<'PY' || exit 1
import json, sys
data = json.load(open(sys.argv[1]))
objects = data["objects"]
board = next(o["pathID"] for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == "Board")
for name in ("MessageBoxScenario", "CameraWindowScenario"):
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
json.dump(data, open(sys.argv[1], "w"), indent=1)
PY
game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/box/Data" "$WORK/tool-box.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool-box.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/box/Data/Managed"
cat >"$WORK/tap.input" <<'IN'
20 touch began 0 160 433
22 touch ended 0 160 433
IN
VANTU_USER_ROOT="$WORK/user-box" timeout -s KILL 300 "$PLAYER" --frames 40 --frame-time 0.02 \
    --input "$WORK/tap.input" "$WORK/box" >"$WORK/box.log" 2>&1
status=$?
if run_failed $status "$WORK/box.log"; then
    fail "message box run: status $status or an error"; tail -40 "$WORK/box.log"
elif [ "$(grep "^MessageBoxScenario:" "$WORK/box.log" | tr '\n' '|')" != "MessageBoxScenario: shown|MessageBoxScenario: confirmed True|" ]; then
    fail "the box's callback: $(grep "^MessageBoxScenario:" "$WORK/box.log" | tr '\n' '|')"
else
    echo "ok   a tap on the message box's confirm button answers true"
fi
# The first scene's cameras see the whole screen as the scene awakes, before any was drawn.
windows=$(grep "^CameraWindowScenario:" "$WORK/box.log" | tr '\n' '|')
if [ -z "$windows" ] || grep "^CameraWindowScenario:" "$WORK/box.log" | grep -qv " 640x1136 on 640x1136$"; then
    fail "the cameras' window as the first scene awakes: $windows"
else
    echo "ok   the first scene's cameras see the screen as it awakes"
fi

echo "$failures failed"
[ "$failures" = 0 ]
