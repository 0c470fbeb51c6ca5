# Sourced by the interface replays: the default game with one scenario script of the test's own.
# scenario_game CLASS: compiles the game's sources with SCRIPTS into WORK/Managed, copies the
# content SOURCES to WORK/src with a script component of class CLASS added to the board's object
# (its script asset listed first by the scripting manager), and builds it into WORK/game/Data with
# the assemblies beside it. Reads MANAGED, GAME, SCRIPTS, SOURCES, TOOL and WORK; a failed step
# prints its lines and exits 1. The level display and the first-level hint are taken out.
source "$(dirname "${BASH_SOURCE[0]}")/../../GameAssembly.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../DefaultGame.sh"

scenario_game() {
    game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"
    cp -r "$SOURCES"/. "$WORK/src/"
    python3 - "$SOURCES/mainData.json" "$WORK/src/mainData.json" "$1" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
name = sys.argv[3]
objects = data["objects"]
host = next(o for o in objects if o["class"] == "MonoBehaviour")
board = host["fields"]["m_GameObject"]["m_PathID"]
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
    # Without the first-level hint, whose popup would stand over the scenario's widgets.
    # Played at once: the fresh launch does not go to the start screen.
    if o["class"] == "MonoBehaviour" and "startScene" in o["fields"]:
        o["fields"]["startScene"] = ""
    if o["class"] == "MonoBehaviour" and "firstLevelHint" in o["fields"]:
        o["fields"]["firstLevelHint"]["id"] = ""
json.dump(data, open(sys.argv[2], "w"), indent=1)
PY
    # Without the level display: its widgets would cover the scenario's.
    python3 "$(dirname "${BASH_SOURCE[0]}")/../../Classes/WithoutLevelHud.py" "$WORK/src" || exit 1
    game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/game/Data" "$WORK/tool.log" ||
        { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
    cp -r "$WORK/Managed" "$WORK/game/Data/Managed"
}
