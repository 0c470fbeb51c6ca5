# The default game's main data without its board, for player tests that draw something else in
# its place: the board's cells, backdrop and prototype block, the sample character, the assets
# made from the board's scripts and whatever refers to any of these go; the start-up's busy
# overlay is switched off and the cameras look in perspective at a plain ground whose colour the
# column finders skip. With no board there is no level: the first-level hint, whose popup would
# stand over the picture, and the map scene, which the level flow would load in place of this
# scene, are taken out too.
BOARD_OBJECTS = {22, 23, 24, 28, 29, 30} | set(range(36, 116))
CHARACTER_OBJECTS = range(620, 652)


def _refers(x, gone):
    if isinstance(x, dict):
        if x.get("m_FileID") == 0 and x.get("m_PathID") in gone:
            return True
        return any(_refers(v, gone) for v in x.values())
    return isinstance(x, list) and any(_refers(v, gone) for v in x)


def strip_board(data):
    objects = data["objects"]
    gone = set(BOARD_OBJECTS) | {o["pathID"] for o in objects if o["pathID"] in CHARACTER_OBJECTS}
    gone |= {o["pathID"] for o in objects
             if o["class"] == "MonoBehaviour" and o["fields"].get("m_Script", {}).get("m_PathID") in gone}
    while True:
        more = {o["pathID"] for o in objects if o["pathID"] not in gone and _refers(o["fields"], gone)}
        if not more:
            break
        gone |= more
    data["objects"] = [o for o in objects if o["pathID"] not in gone]
    overlay = {o["pathID"] for o in data["objects"]
               if o["class"] == "GameObject" and o["fields"]["m_Name"] == "Busy Overlay"}
    for o in data["objects"]:
        if o["class"] == "SpriteRenderer" and o["fields"]["m_GameObject"]["m_PathID"] in overlay:
            o["fields"]["m_Enabled"] = False
        # Played at once: the fresh launch does not go to the start screen.
        if o["class"] == "MonoBehaviour" and "startScene" in o["fields"]:
            o["fields"]["startScene"] = ""
        if o["class"] == "MonoBehaviour" and "mapScene" in o["fields"]:
            o["fields"]["mapScene"] = ""
        if o["class"] == "MonoBehaviour" and "firstLevelHint" in o["fields"]:
            o["fields"]["firstLevelHint"]["id"] = ""
        if o["class"] == "Camera":
            o["fields"]["orthographic"] = False
            o["fields"]["m_BackGroundColor"] = {"r": 0.6, "g": 0.4, "b": 0.2, "a": 1.0}
    return data
