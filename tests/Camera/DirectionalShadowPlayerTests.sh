#!/usr/bin/env bash
# A directional light's shadow drawn by the player on the OpenGL ES 3.0 device (the 2.0 device's
# shadows, sampled through its extension, are the shadow suite's to check): a cube in front of a
# white wall, lit along (0.71, 0, 0.71) with hard shadows of strength 0.6, seen by a perspective
# camera. The wall shows the cube's shadow at its centre, the frame logs no incomplete target and
# no GL error, and the player ends cleanly. The scene keeps the default content's managers only.
# Usage: DirectionalShadowPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
export VANTU_USER_ROOT="$WORK/user"
failures=0

# The scene's sources for one device version ($1, the folder; $2, 2 or 3: the shader's language).
make_scene() {
mkdir -p "$1/Shaders" && cp "$SOURCES"/*.json "$SOURCES"/*.png "$1/" && cp "$SOURCES"/Shaders/*.shader "$1/Shaders/"
python3 - "$1" "$2" <<'PY'
import json, math, sys
src, version = sys.argv[1], int(sys.argv[2])

# The wall's shader: white, darkened to _LightShadowData.x behind a caster; a depth-only caster pass.
def program(api, keywords, sampler, term):
    if api == 3:
        head = "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
        varying_out, varying_in, out, frag = "out", "in", "out mediump vec4 fragColor;\n", "fragColor"
    else:
        head = "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
        varying_out = varying_in = "varying"
        out, frag = "", "gl_FragColor"
    text = (head + "uniform highp mat4 glstate_matrix_mvp; uniform highp mat4 _Object2World;\n"
            "uniform highp mat4 _World2Shadow;\n" + varying_out + " highp vec4 v_Shadow;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; "
            "v_Shadow = _World2Shadow * (_Object2World * _glesVertex); }\n#endif\n#ifdef FRAGMENT\n" + sampler +
            "uniform highp vec4 _LightShadowData;\n" + varying_in + " highp vec4 v_Shadow;\n" + out +
            "void main() { highp float lit = " + term + "; " + frag +
            " = vec4(vec3(mix(_LightShadowData.x, 1.0, lit)), 1.0); }\n#endif\n")
    words = " ".join('"%s"' % k for k in keywords)
    return ('SubProgram "gles " { Keywords { %s } Bind "vertex" Vertex SetTexture 0 [_ShadowMapTexture] 2D "%s" }\n'
            % (words, text))
api = version
fetch = "texture" if api == 3 else "texture2D"
programs = program(api, ["SHADOWS_OFF"], "", "1.0")
programs += program(api, ["SHADOWS_SCREEN"], "uniform highp sampler2D _ShadowMapTexture;\n",
                    fetch + "(_ShadowMapTexture, v_Shadow.xy).r < v_Shadow.z - 0.005 ? 0.0 : 1.0")
if api == 3:
    programs += program(3, ["SHADOWS_SCREEN", "SHADOWS_NATIVE"], "uniform highp sampler2DShadow _ShadowMapTexture;\n",
                        "texture(_ShadowMapTexture, vec3(v_Shadow.xy, v_Shadow.z - 0.005))")
else:
    programs += program(2, ["SHADOWS_SCREEN", "SHADOWS_NATIVE"],
                        "#extension GL_EXT_shadow_samplers : require\n"
                        "uniform highp sampler2DShadow _ShadowMapTexture;\n",
                        "shadow2DEXT(_ShadowMapTexture, vec3(v_Shadow.xy, v_Shadow.z - 0.005))")
if api == 3:
    text = ("#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex; uniform highp mat4 glstate_matrix_mvp;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
            "out mediump vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n#endif\n")
else:
    text = ("#ifdef VERTEX\nattribute vec4 _glesVertex; uniform highp mat4 glstate_matrix_mvp;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
            "void main() { gl_FragColor = vec4(1.0); }\n#endif\n")
caster = 'SubProgram "gles " { Bind "vertex" Vertex "%s" }\n' % text
open(src + "/Shaders/Test-Shadowed.shader", "w").write(
    'Shader "Test/Shadowed" { SubShader {\n'
    'Pass { Tags { "LightMode"="ForwardBase" } Cull Off\nProgram "vp" {\n' + programs +
    '}\nProgram "fp" { SubProgram "gles " { "" } } }\n'
    'Pass { Name "ShadowCaster" Tags { "LightMode"="ShadowCaster" } Cull Off ZWrite On ZTest LEqual\n'
    'Program "vp" {\n' + caster + '}\nProgram "fp" { SubProgram "gles " { "" } } }\n'
    '} }\n')

# The default content's managers, without its scripts and scene; the shared assets without scripts.
data = json.load(open(src + "/mainData.json"))
def scripted_or_scene(o):
    return o["class"] in ("MonoScript", "MonoBehaviour", "GameObject") or "m_GameObject" in o["fields"]
scene = {"AnimationClip", "TextAsset"}
objects = [o for o in data["objects"] if o["class"] not in scene and not scripted_or_scene(o)]
for o in objects:
    if o["class"] == "MonoManager":
        o["fields"]["m_Scripts"], o["fields"]["m_AssemblyNames"] = [], ["VantuEngine.dll"]
    if o["class"] == "ResourceManager":
        o["fields"]["m_Container"] = []
# Every other file (shared assets, further scenes) loses its scripts and scene objects alike.
import glob, os
for path in glob.glob(src + "/*.json"):
    if os.path.basename(path) in ("mainData.json", "vantu default resources.json"):
        continue
    shared = json.load(open(path))
    scripted = {o["pathID"] for o in shared["objects"] if scripted_or_scene(o)}
    shared["objects"] = [o for o in shared["objects"] if o["pathID"] not in scripted]
    for o in shared["objects"]:
        if o["class"] == "PreloadData":
            o["fields"]["m_Assets"] = [a for a in o["fields"].get("m_Assets", []) if a.get("m_PathID") not in scripted]
    json.dump(shared, open(path, "w"), indent=1)

def ref(p):
    return {"m_FileID": 0, "m_PathID": p}
def rotation(axis, degrees):
    q = [0.0, 0.0, 0.0, math.cos(math.radians(degrees) / 2)]
    q["xyz".index(axis)] = math.sin(math.radians(degrees) / 2)
    return dict(zip("xyzw", q))
def game_object(pid, name, components, position, rot, scale=(1, 1, 1)):
    objects.append({"pathID": pid, "class": "GameObject", "fields": {
        "m_Component": [{"first": 4, "second": ref(pid + 1)}] + [{"first": c, "second": ref(p)} for c, p in components],
        "m_Layer": 0, "m_Name": name, "m_Tag": 0, "m_IsActive": True}})
    objects.append({"pathID": pid + 1, "class": "Transform", "fields": {
        "m_GameObject": ref(pid), "m_LocalRotation": rotation(*rot), "m_LocalPosition": dict(zip("xyz", position)),
        "m_LocalScale": dict(zip("xyz", scale)), "m_Children": [], "m_Father": ref(0)}})
game_object(7500, "Main Camera", [(20, 7502)], (0, 0, -5), ("y", 0))
objects.append({"pathID": 7502, "class": "Camera", "fields": {"m_GameObject": ref(7500), "m_Enabled": 1,
    "m_ClearFlags": 2, "m_BackGroundColor": {"r": 0.0, "g": 0.0, "b": 1.0, "a": 1.0},
    "m_NormalizedViewPortRect": {"x": 0.0, "y": 0.0, "width": 1.0, "height": 1.0}, "near clip plane": 0.3,
    "far clip plane": 100.0, "field of view": 60.0, "orthographic": False, "orthographic size": 5, "m_Depth": -1.0,
    "m_CullingMask": {"m_Bits": 4294967295}, "m_RenderingPath": 1, "m_TargetTexture": ref(0), "m_TargetDisplay": 0,
    "m_HDR": False, "m_OcclusionCulling": False, "m_StereoConvergence": 10.0, "m_StereoSeparation": 0.022}})
game_object(7503, "Sun", [(108, 7505)], (0, 5, -5), ("y", 45))
objects.append({"pathID": 7505, "class": "Light", "fields": {"m_GameObject": ref(7503), "m_Enabled": 1, "m_Type": 1,
    "m_Color": {"r": 1, "g": 1, "b": 1, "a": 1}, "m_Intensity": 1.0, "m_Range": 10, "m_SpotAngle": 30,
    "m_CookieSize": 10, "m_Shadows": {"m_Type": 1, "m_Resolution": -1, "m_Strength": 0.6, "m_Bias": 0.05,
    "m_Softness": 4, "m_SoftnessFade": 1}, "m_Cookie": ref(0), "m_DrawHalo": False, "m_ActuallyLightmapped": False,
    "m_Flare": ref(0), "m_RenderMode": 0, "m_CullingMask": {"m_Bits": 4294967295}, "m_Lightmapping": 1}})
objects.append({"pathID": 7510, "class": "Shader", "fields": {"m_Name": "Test-Shadowed",
    "m_Script": {"file": "Shaders/Test-Shadowed.shader"}}})
objects.append({"pathID": 7511, "class": "Material", "fields": {"m_Name": "Shadowed", "m_Shader": ref(7510),
    "m_SavedProperties": {"m_TexEnvs": [], "m_Floats": [], "m_Colors": []}}})
objects.append({"pathID": 7512, "class": "Mesh", "fields": {"m_Name": "Plane"}, "mesh": {"primitive": "plane"}})
objects.append({"pathID": 7513, "class": "Mesh", "fields": {"m_Name": "Cube"}, "mesh": {"primitive": "cube"}})
def mesh_object(pid, name, mesh, position, rot, scale):
    game_object(pid, name, [(33, pid + 2), (23, pid + 3)], position, rot, scale)
    objects.append({"pathID": pid + 2, "class": "MeshFilter", "fields": {"m_GameObject": ref(pid), "m_Mesh": ref(mesh)}})
    objects.append({"pathID": pid + 3, "class": "MeshRenderer", "fields": {"m_GameObject": ref(pid),
        "m_Enabled": True, "m_CastShadows": True, "m_ReceiveShadows": True, "m_LightmapIndex": 255,
        "m_LightmapTilingOffset": {"x": 1.0, "y": 1.0, "z": 0.0, "w": 0.0}, "m_Materials": [ref(7511)],
        "m_SubsetIndices": [], "m_StaticBatchRoot": ref(0), "m_UseLightProbes": False,
        "m_LightProbeAnchor": ref(0), "m_SortingLayerID": 0, "m_SortingOrder": 0}})
# The built-in plane lies in x-z, 10 units wide: turned to face the camera, 4 units wide at z = 0.
mesh_object(7520, "Wall", 7512, (0, 0, 0), ("x", -90), (0.4, 1, 0.4))
mesh_object(7530, "Box", 7513, (-1, 0, -1), ("y", 0), (0.8, 0.8, 0.8))
data["objects"] = objects
json.dump(data, open(src + "/mainData.json", "w"), indent=1)
PY
}

# On a 200 x 200 view the wall spans pixels 31..169; the cube's shadow falls around its centre
# (x 86..114, y 86..114 from the top), the cube itself is white on white at x 39..74.
cat >"$WORK/check.py" <<'PY'
import sys
from PngPixels import pixels
w, h, rows = pixels(sys.argv[1])
def at(x, y):
    return tuple(rows[y][4 * x:4 * x + 3])
want = {(100, 100): (102, 102, 102), (108, 92): (102, 102, 102), (150, 100): (255, 255, 255),
        (100, 150): (255, 255, 255), (55, 100): (255, 255, 255), (10, 10): (0, 0, 255)}
bad = ["(%d, %d) is %s, not %s" % (x, y, at(x, y), c) for (x, y), c in want.items()
       if max(abs(a - b) for a, b in zip(at(x, y), c)) > 12]
print("; ".join(bad))
sys.exit(1 if bad else 0)
PY

api=3
make_scene "$WORK/src$api" $api || exit 1
game_data "$TOOL" "$WORK/src$api" "$MANAGED" "$WORK/game$api/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game$api/Data/Managed"
timeout -s KILL 300 "$PLAYER" --api $api --frames 3 --frame-time 0.02 --size 200x200 \
    --screenshot "2:$WORK/shadow$api.png" "$WORK/game$api" >"$WORK/play$api.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|incomplete|OpenGLES error|GLSL error" "$WORK/play$api.log"; then
    echo "FAIL api $api: status $status, or an error in the log"
    grep -E "Sanitizer|runtime error|incomplete|OpenGLES error|GLSL error" "$WORK/play$api.log" | head -5
    failures=$((failures + 1))
elif ! result=$(python3 "$WORK/check.py" "$WORK/shadow$api.png"); then
    echo "FAIL api $api: $result"
    failures=$((failures + 1))
else
    echo "ok   api $api: the cube's shadow on the wall, no incomplete target and no GL error"
fi
exit $failures
