#!/usr/bin/env bash
# The default game's sample character at three frames: its wave clip moves the torso bone right
# and the arm bone up, and the skinned quads of torso, head and arm are drawn where their bones put
# them, the head in its bone colour. Where a bone's quad was at the first frame the background
# shows at the second. Once the wave has played, the character stands in its idle pose again. At
# the first frame the game is still starting: its busy overlay, black at half opacity, covers
# everything.
# Usage: SampleCharacterPictureTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
# The default level without its first-level hint: the hint's popup would hold the board's input.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
export VANTU_USER_ROOT="$WORK/user"

game_data "$TOOL" "$SOURCES" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

output=$("$PLAYER" --frames 201 --frame-time 0.02 --screenshot "5:$WORK/f5.png" --screenshot "45:$WORK/f45.png" \
    --screenshot "200:$WORK/f200.png" "$WORK/game" 2>&1)
status=$?
if [ "$status" != 0 ] || grep -qE "Sanitizer|runtime error" <<<"$output"; then
    echo "FAIL player: status $status"; echo "$output" | tail -40; exit 1
fi
if grep -q "Sample Character" <<<"$output"; then
    echo "FAIL: the character logged errors"; grep -A2 "Sample Character" <<<"$output" | head -20; exit 1
fi

python3 - "$WORK/f5.png" "$WORK/f45.png" "$WORK/f200.png" <<'PY'
import sys
from PngPixels import pixels

# The screen: 640x1136 under an orthographic camera of half-height 6.5 looking at (0, 1). The
# character stands at (0, -3.8); its clip moves the torso bone from x -2 to -0.8 and the arm bone
# (0.75 right of the torso) from y -0.3 to 0.5 in one second; then the idle clip holds the torso at
# x -2 and the arm at y -0.3. The head bone sits 1 above the torso. Frame N has run N steps of
# 0.02 s, give or take one.
W, H, HALF = 640, 1136, 6.5
SCALE = H / (2 * HALF)
TORSO, HEAD, ARM = (230, 120, 40), (115, 217, 89), (40, 60, 220)
BACKGROUND = (51, 115, 128)
TOLERANCE = 10

def at(x, y):
    return int(round(W / 2 + x * SCALE)), int(round(H / 2 - (y - 1) * SCALE))

def pose(frame):
    t = frame * 0.02 if frame * 0.02 < 1.0 else 0.0
    torso = (-2 + 1.2 * t, -3.8)
    return {"torso": torso, "head": (torso[0], torso[1] + 1), "arm": (torso[0] + 0.75, torso[1] - 0.3 + 0.8 * t)}

problems = []
shots = {}
for frame, path in zip((5, 45, 200), sys.argv[1:]):
    w, h, rows = pixels(path)
    if (w, h) != (W, H):
        sys.exit("%s: size %dx%d" % (path, w, h))
    shots[frame] = rows

# The busy overlay halves every colour until the board takes input (before frame 45).
DIM = {5: 0.5, 45: 1.0, 200: 1.0}

def check(frame, where, expected, what):
    expected = tuple(int(round(c * DIM[frame])) for c in expected)
    x, y = at(*where)
    got = tuple(shots[frame][y][x * 4:x * 4 + 3])
    if not all(abs(a - b) <= TOLERANCE for a, b in zip(got, expected)):
        problems.append("frame %d: %s at %s is %s, not %s" % (frame, what, (x, y), got, expected))

for frame in (5, 45, 200):
    bones = pose(frame)
    check(frame, bones["torso"], TORSO, "the torso")
    check(frame, bones["head"], HEAD, "the head in its bone colour")
    check(frame, bones["arm"], ARM, "the arm")
check(45, pose(5)["torso"], BACKGROUND, "where the torso was")
check(5, pose(45)["arm"], BACKGROUND, "where the arm goes")
check(200, pose(45)["torso"], BACKGROUND, "where the wave took the torso, once it is back in its idle pose")
check(200, pose(45)["arm"], BACKGROUND, "where the wave raised the arm")
if problems:
    sys.exit("\n".join(problems))
print("ok   the character's bones at frames 5 and 45 of its wave, and back in its idle pose at frame 200")
PY
