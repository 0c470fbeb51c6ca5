#!/usr/bin/env bash
# The default game's first hint as a player waiting on the board sees it: once the board has
# settled and the hint delay has passed, the hint's blocks (the green diagonal from the bottom-left
# cell) bounce one after another, half a second apart, over the gaps around their cells, while the
# other blocks keep their idle frames.
# Usage: BoardHintPictureTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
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

shots=(--screenshot "60:$WORK/f60.png")
for frame in $(seq 140 5 220); do
    shots+=(--screenshot "$frame:$WORK/f$frame.png")
done
output=$("$PLAYER" --frames 221 --frame-time 0.02 "${shots[@]}" "$WORK/game" 2>&1)
status=$?
if [ "$status" != 0 ] || grep -qE "Sanitizer|runtime error" <<<"$output"; then
    echo "FAIL player: status $status"; echo "$output" | tail -40; exit 1
fi
grep -q "hint 1: (0, 0), (1, 1), (2, 2)" <<<"$output" || { echo "FAIL: no hint on the diagonal"; exit 1; }

python3 - "$WORK" <<'PY'
import sys
from PngPixels import pixels

work = sys.argv[1]
FRAMES = list(range(140, 221, 5))
# Just outside the left edge of the resting blocks in cells (0, 0) and (1, 1), and of the block in
# cell (4, 0), which is not in the hint: a bouncing block covers the first two.
FIRST, SECOND, OTHER = (79, 760), (174, 665), (464, 760)

def shot(frame):
    return pixels("%s/f%d.png" % (work, frame))[2]

def at(rows, where):
    x, y = where
    return tuple(rows[y][x * 4:x * 4 + 3])

def green(c):
    return c[1] > 110 and c[1] > c[0] + 60 and c[1] > c[2] + 60

idle = shot(60)
problems = []
for where in (FIRST, SECOND, OTHER):
    if green(at(idle, where)):
        problems.append("at rest the edge %s is already covered: %s" % (where, at(idle, where)))
covered = {FIRST: [], SECOND: []}
for frame in FRAMES:
    rows = shot(frame)
    for where in covered:
        if green(at(rows, where)):
            covered[where].append(frame)
    if at(rows, OTHER) != at(idle, OTHER):
        problems.append("frame %d: the block outside the hint changed at %s" % (frame, OTHER))
if not covered[FIRST] or not covered[SECOND]:
    problems.append("the hint's blocks never left their idle frames: %s" % covered)
else:
    gap = (covered[SECOND][0] - covered[FIRST][0]) * 0.02
    if abs(gap - 0.5) > 0.11:
        problems.append("the second block bounces %.2f s after the first, not 0.5 s" % gap)
    if covered[FIRST][0] < 150:
        problems.append("the hint came before its delay: frame %d" % covered[FIRST][0])
    if covered[FIRST][-1] > 190:
        problems.append("the first block's bounce does not end: %s" % covered[FIRST])
if problems:
    sys.exit("\n".join(problems))
print("ok   the hint's blocks bounce half a second apart after the hint delay (frames %s and %s)" %
      (covered[FIRST], covered[SECOND]))
PY
