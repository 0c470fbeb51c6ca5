# Content edits shared by the player tests that run a scenario script of their own.


def add_scenario_object(objects, class_name, object_name):
    """Appends to a content file's objects a root game object named object_name holding a
    transform and the game assembly's script class_name (namespace Game), at path IDs after the
    file's highest."""
    base = max(o["pathID"] for o in objects) + 1

    def ref(i):
        return {"m_FileID": 0, "m_PathID": i}

    objects.append({"pathID": base, "class": "MonoScript", "fields": {
        "m_Name": class_name, "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": class_name,
        "m_Namespace": "Game", "m_AssemblyName": "Game.dll", "m_IsEditorScript": False}})
    objects.append({"pathID": base + 1, "class": "GameObject", "fields": {
        "m_Component": [{"first": 4, "second": ref(base + 2)}, {"first": 114, "second": ref(base + 3)}],
        "m_Layer": 0, "m_Name": object_name, "m_Tag": 0, "m_IsActive": True}})
    objects.append({"pathID": base + 2, "class": "Transform", "fields": {
        "m_GameObject": ref(base + 1), "m_LocalRotation": {"x": 0.0, "y": 0.0, "z": 0.0, "w": 1.0},
        "m_LocalPosition": {"x": 0.0, "y": 0.0, "z": 0.0}, "m_LocalScale": {"x": 1.0, "y": 1.0, "z": 1.0},
        "m_Children": [], "m_Father": ref(0)}})
    objects.append({"pathID": base + 3, "class": "MonoBehaviour", "fields": {
        "m_GameObject": ref(base + 1), "m_Enabled": 1, "m_Script": ref(base), "m_Name": ""}})
