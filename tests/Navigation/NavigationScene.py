# The navigation test scene over the default game's sources: a nav mesh with a floor cut by a
# wall with a wide doorway, a gap, and a second level 1 unit higher beyond it joined by a baked
# off-mesh link; an agent on the first floor; a carving obstacle waiting beside the path; and a
# run-time off-mesh link on the second level. The agent and the obstacle are driven by the test.
# Usage: python3 NavigationScene.py SOURCE_MAIN_DATA OUTPUT_MAIN_DATA
import json
import sys

data = json.load(open(sys.argv[1]))
objects = data["objects"]
next_id = max(o["pathID"] for o in objects) + 1


def new_id():
    global next_id
    next_id += 1
    return next_id - 1


def ref(i):
    return {"m_FileID": 0, "m_PathID": i}


def square(x0, z0, x1, z1, y=0.0):
    return {"vertices": [[x0, y, z0], [x0, y, z1], [x1, y, z1], [x1, y, z0]]}


def game_object(name, position, components):
    """components: (class ID, class name, fields) each; returns the object's and its components' IDs."""
    obj, transform = new_id(), new_id()
    ids = [new_id() for _ in components]
    objects.append({"pathID": obj, "class": "GameObject", "fields": {
        "m_Component": [{"first": 4, "second": ref(transform)}] +
                       [{"first": c[0], "second": ref(i)} for c, i in zip(components, ids)],
        "m_Layer": 0, "m_Name": name, "m_Tag": 0, "m_IsActive": True}})
    objects.append({"pathID": transform, "class": "Transform", "fields": {
        "m_GameObject": ref(obj), "m_LocalRotation": {"x": 0.0, "y": 0.0, "z": 0.0, "w": 1.0},
        "m_LocalPosition": dict(zip("xyz", position)), "m_LocalScale": {"x": 1.0, "y": 1.0, "z": 1.0},
        "m_Children": [], "m_Father": ref(0)}})
    for c, i in zip(components, ids):
        fields = dict(c[2])
        fields["m_GameObject"] = ref(obj)
        objects.append({"pathID": i, "class": c[1], "fields": fields})
    return obj, transform, ids


# The floor: x 0..8 and 9..14 at height 0 with the wall x 8..9 open for z 2..8, the gap x 14..16
# and the upper level x 16..20 at height 1.
polygons = []
for x0, x1 in ((0, 8), (9, 14)):
    for z0, z1 in ((0, 2), (2, 8), (8, 10)):
        polygons.append(square(x0, z0, x1, z1))
polygons.append(square(8, 2, 9, 8))
polygons.append(square(16, 0, 20, 10, 1.0))
mesh = new_id()
# Before the settings: an asset awakes before the managers that name it.
settings_index = next(i for i, o in enumerate(objects) if o["class"] == "NavMeshSettings")
objects.insert(settings_index, {"pathID": mesh, "class": "NavMesh", "fields": {"m_Name": "Scene", "m_Heightmaps": []},
                "navMesh": {"tileWidth": 20, "tileDepth": 10, "tiles": [{
                    "polygons": polygons,
                    "offMeshLinks": [{"start": [13.8, 0, 5], "end": [16.2, 1, 5], "radius": 0.5,
                                      "bidirectional": True}]}]}})
settings = next(o for o in objects if o["class"] == "NavMeshSettings")
settings["fields"]["m_NavMesh"] = ref(mesh)

game_object("Agent", (2.0, 0.0, 5.0), [(195, "NavMeshAgent", {"m_Enabled": 1, "m_Speed": 3.5,
                                                               "m_StoppingDistance": 0.2})])
game_object("Door", (4.0, 0.0, 0.5), [(208, "NavMeshObstacle", {"m_Enabled": 1, "m_Carve": True,
                                                                 "m_Radius": 0.5, "m_Height": 1.0})])
_, start, _ = game_object("LinkStart", (17.0, 1.0, 9.0), [])
_, end, _ = game_object("LinkEnd", (19.0, 1.0, 9.0), [])
game_object("Link", (18.0, 1.0, 9.0), [(191, "OffMeshLink", {"m_Enabled": 1, "m_Start": ref(start),
                                                              "m_End": ref(end)})])
# Played at once: the fresh launch does not go to the start screen.
for o in objects:
    if o["class"] == "MonoBehaviour" and "startScene" in o["fields"]:
        o["fields"]["startScene"] = ""
json.dump(data, open(sys.argv[2], "w"), indent=1)
