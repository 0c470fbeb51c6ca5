# Takes the level display and the theme's effects scene out of a copy of the default content, so
# that a picture of the board alone can be checked: the display's root and everything under it go,
# and the level source keeps no theme.
# Usage: python3 WithoutLevelHud.py SOURCES_COPY
import json, sys

path = sys.argv[1] + "/mainData.json"
data = json.load(open(path))
objects = data["objects"]
by_id = {o["pathID"]: o for o in objects}
gone = set()

def drop(transform_id):
    t = by_id[transform_id]
    gone.add(transform_id)
    go = t["fields"]["m_GameObject"]["m_PathID"]
    gone.add(go)
    for c in by_id[go]["fields"]["m_Component"]:
        gone.add(c["second"]["m_PathID"])
    for child in t["fields"]["m_Children"]:
        drop(child["m_PathID"])

for o in objects:
    if o["class"] == "GameObject" and o["fields"]["m_Name"] == "HUD Root":
        drop(o["fields"]["m_Component"][0]["second"]["m_PathID"])
    fields = o.get("fields", {})
    if o["class"] == "MonoBehaviour" and "rows" in fields and "theme" in fields:
        fields["theme"] = {"m_FileID": 0, "m_PathID": 0}
data["objects"] = [o for o in objects if o["pathID"] not in gone]
json.dump(data, open(path, "w"), indent=1)
