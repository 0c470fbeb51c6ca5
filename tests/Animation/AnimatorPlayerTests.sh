#!/usr/bin/env bash
# An animator in real player runs, each variant on one OpenGL ES version (the plain and skinned ones
# on 3.0, the culled one on 2.0; how the two versions draw is the graphics device's suites' to
# check): the default game's content without its board, plus a sprite below an Animator playing the
# controller of AnimatorPlayerContent.json (state A plays clip A, moving the child "sprite" along x
# from -2 to 0 in one second, then an exit-time transition hands over to state B, whose clip B moves
# it from 1 to 2 in one second and loops). Screenshots of frames in each state must show the sprite
# where the curves put it. The same again under culling mode 1 with the animator's game object held
# 20 units above the camera's view by a legacy clip until 0.6 s: the sprite is out of sight and its
# pose is not written until it comes into view, where it shows the pose the states have reached
# meanwhile. Last, instead of the sprite, a skinned strip of two quads under an animator without
# transform hierarchy (AnimatorSkinnedContent.json): the right quad follows bone "tip", which the
# animator's clip moves 1.5 units along x per second (looping); the renderer has no bone transforms
# and takes its bones from the animator's pose.
# Usage: AnimatorPlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
export PYTHONPATH="$(cd "$HERE/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"

# The game of a variant ("plain", "culled" or "skinned") in WORK/VARIANT.
build_game() {
    local variant=$1
    cp -r "$SOURCES" "$WORK/src-$variant"
    python3 - "$WORK/src-$variant/mainData.json" "$HERE/AnimatorPlayerContent.json" "$variant" <<'PY'
import json, sys
path, extra, variant = sys.argv[1], sys.argv[2], sys.argv[3]
d = json.load(open(path))
from BoardlessContent import strip_board
strip_board(d)
ref = lambda file_id, path_id: {"m_FileID": file_id, "m_PathID": path_id}
identity = {"x": 0, "y": 0, "z": 0, "w": 1}
skinned = [
    {"pathID": 7030, "class": "GameObject", "fields": {
        "m_Name": "Skinned", "m_IsActive": True,
        "m_Component": [{"first": 4, "second": ref(0, 7031)}, {"first": 95, "second": ref(0, 7032)},
                        {"first": 137, "second": ref(0, 7033)}]}},
    {"pathID": 7031, "class": "Transform", "fields": {
        "m_GameObject": ref(0, 7030), "m_LocalPosition": {"x": 0, "y": 0, "z": 0},
        "m_LocalRotation": identity, "m_LocalScale": {"x": 1, "y": 1, "z": 1},
        "m_Children": [], "m_Father": ref(0, 0)}},
    {"pathID": 7032, "class": "Animator", "fields": {
        "m_GameObject": ref(0, 7030), "m_Enabled": 1, "m_Avatar": ref(0, 7021), "m_Controller": ref(0, 7023),
        "m_CullingMode": 0, "m_UpdateMode": 0, "m_ApplyRootMotion": False, "m_HasTransformHierarchy": False,
        "m_AllowConstantClipSamplingOptimization": True}},
]
if variant == "skinned":
    d["objects"] += skinned + json.load(open(extra.replace("AnimatorPlayerContent", "AnimatorSkinnedContent")))["objects"]
    json.dump(d, open(path, "w"), indent=1)
    sys.exit(0)
d["objects"] += [
    {"pathID": 7000, "class": "GameObject", "fields": {
        "m_Name": "Animated", "m_IsActive": True,
        "m_Component": [{"first": 4, "second": ref(0, 7001)}, {"first": 95, "second": ref(0, 7002)}]}},
    {"pathID": 7001, "class": "Transform", "fields": {
        "m_GameObject": ref(0, 7000), "m_LocalPosition": {"x": 0, "y": 0, "z": 0},
        "m_LocalRotation": identity, "m_LocalScale": {"x": 1, "y": 1, "z": 1},
        "m_Children": [ref(0, 7004)], "m_Father": ref(0, 0)}},
    {"pathID": 7002, "class": "Animator", "fields": {
        "m_GameObject": ref(0, 7000), "m_Enabled": 1, "m_Avatar": ref(0, 0), "m_Controller": ref(0, 7012),
        "m_CullingMode": 0, "m_UpdateMode": 0, "m_ApplyRootMotion": False, "m_HasTransformHierarchy": True,
        "m_AllowConstantClipSamplingOptimization": True}},
    {"pathID": 7003, "class": "GameObject", "fields": {
        "m_Name": "sprite", "m_IsActive": True,
        "m_Component": [{"first": 4, "second": ref(0, 7004)}, {"first": 212, "second": ref(0, 7005)}]}},
    {"pathID": 7004, "class": "Transform", "fields": {
        "m_GameObject": ref(0, 7003), "m_LocalPosition": {"x": 0, "y": 0, "z": 0},
        "m_LocalRotation": identity, "m_LocalScale": {"x": 2, "y": 2, "z": 2},
        "m_Children": [], "m_Father": ref(0, 7001)}},
    {"pathID": 7005, "class": "SpriteRenderer", "fields": {
        "m_GameObject": ref(0, 7003), "m_Enabled": True, "m_Sprite": ref(1, 101), "m_Materials": [ref(1, 11)]}},
]
d["objects"] += json.load(open(extra))["objects"]
if variant == "culled":
    animated = next(o for o in d["objects"] if o["pathID"] == 7000)
    animated["fields"]["m_Component"].append({"first": 111, "second": ref(0, 7006)})
    next(o for o in d["objects"] if o["pathID"] == 7002)["fields"]["m_CullingMode"] = 1
    still = {"x": 0, "y": 0, "z": 0}
    key = lambda t, y: {"time": t, "value": {"x": 0, "y": y, "z": 0}, "inSlope": still, "outSlope": still}
    d["objects"] += [
        {"pathID": 7006, "class": "Animation", "fields": {
            "m_GameObject": ref(0, 7000), "m_Enabled": 1, "m_Animation": ref(0, 7007),
            "m_Animations": [ref(0, 7007)], "m_WrapMode": 8, "m_PlayAutomatically": True}},
        {"pathID": 7007, "class": "AnimationClip", "fields": {
            "m_Name": "arrive", "m_SampleRate": 30,
            "m_PositionCurves": [{"path": "", "curve": {"m_PreInfinity": 2, "m_PostInfinity": 2, "m_Curve": [
                key(0, 20), key(0.59, 20), key(0.6, 0), key(2, 0)]}}]}},
    ]
json.dump(d, open(path, "w"), indent=1)
PY
    # The first variant is built whole; a later one builds only its changed main data, into a
    # copy of the first one's data.
    if [ -z "${FIRST_VARIANT:-}" ]; then
        game_data "$TOOL" "$WORK/src-$variant" "$MANAGED" "$WORK/$variant/Data" "$WORK/tool-$variant.log" ||
            { echo "FAIL: content tool ($variant)"; cat "$WORK/tool-$variant.log"; exit 1; }
        FIRST_VARIANT=$variant
    else
        content_variant "$TOOL" "$MANAGED" "$WORK/src-$FIRST_VARIANT" "$WORK/$FIRST_VARIANT/Data" "$WORK/src-$variant" \
            "$WORK/$variant/Data" || { echo "FAIL: content tool ($variant)"; cat "$WORK/$variant/Data.log"; exit 1; }
    fi
    rm -rf "$WORK/$variant/Data/Managed" && cp -r "$MANAGED" "$WORK/$variant/Data/Managed"
}
build_game plain
build_game culled
build_game skinned

# The sprite's columns in a frame: the mean x of the pixels that are not the background colour.
cat >"$WORK/columns.py" <<'PY'
import sys
from PngPixels import pixels
path, expected, tolerance = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
w, h, rows = pixels(path)
xs = [x for y in range(0, h, 4) for x in range(w) if tuple(rows[y][x * 4:x * 4 + 3]) != (153, 102, 51)]
if not xs:
    sys.exit("no sprite in the frame")
mean = sum(xs) / len(xs)
if abs(mean - expected) > tolerance:
    sys.exit("sprite centred at column %.1f, expected %.1f" % (mean, expected))
print("column %.1f" % mean)
PY

failures=0
for variant in plain culled skinned; do
    # Out of view until 0.6 s (frame 30) the culled sprite is not pictured.
    [ $variant = culled ] && frames="40 75" || frames="25 45 75"
    [ $variant = culled ] && api=2 || api=3
    shots=()
    for frame in $frames; do shots+=(--screenshot "$frame:$WORK/$variant-api$api-$frame.png"); done
    output=$(VANTU_USER_ROOT="$WORK/user-$variant-$api" "$PLAYER" --api $api --frames 77 --frame-time 0.02 \
        "${shots[@]}" "$WORK/$variant" 2>&1)
    status=$?
    if [ "$status" != 0 ] || grep -qE "Sanitizer|runtime error" <<<"$output"; then
        echo "FAIL $variant player --api $api: status $status"; echo "$output"; failures=$((failures + 1))
        continue
    fi
    # A perspective camera 10 units away with a 60° field shows 11.55 units over 1136 rows:
    # 98.4 pixels per unit, the screen's centre at column 320. Frame N has run N steps of
    # 0.02 s, give or take one: state A until 1 s, then state B from its start.
    for frame in $frames; do
        # The strip's quads are centred at -1 and 1 + the bone's offset: the mean is half the
        # offset.
        expected=$(python3 -c "
t = 0.02 * $frame
if '$variant' == 'skinned':
    print(320 + 98.4 * 1.5 * (t % 1) / 2)
else:
    print(320 + 98.4 * (-2 + 2 * t if t < 1 else 1 + (t - 1)))")
        if result=$(python3 "$WORK/columns.py" "$WORK/$variant-api$api-$frame.png" "$expected" 16 2>&1); then
            echo "ok   $variant --api $api frame $frame: $result"
        else
            echo "FAIL $variant --api $api frame $frame: $result"; failures=$((failures + 1))
        fi
    done
done
exit $failures
