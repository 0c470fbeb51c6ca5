#!/usr/bin/env bash
# The default game's first frames as a player sees them: the blocks made in the hidden spawn rows
# stay unseen above the board's frame and come into view only as they fall in at its top edge.
# Usage: BoardSpawnRowsPictureTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
# The default level without its first-level hint: the hint's popup would hold the board's input.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
export VANTU_USER_ROOT="$WORK/user"

# The board alone: the level display and the effects scene above the board are taken out.
mkdir -p "$WORK/src" && cp -r "$SOURCES"/. "$WORK/src/"
python3 "$(dirname "$0")/WithoutLevelHud.py" "$WORK/src" || exit 1
game_data "$TOOL" "$WORK/src" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

FRAMES="1 2 4 8 12 16 20 25 30 35 40 50 60"
shots=()
for frame in $FRAMES; do
    shots+=(--screenshot "$frame:$WORK/f$frame.png")
done
output=$("$PLAYER" --frames 61 --frame-time 0.02 "${shots[@]}" "$WORK/game" 2>&1)
status=$?
if [ "$status" != 0 ] || grep -qE "Sanitizer|runtime error" <<<"$output"; then
    echo "FAIL player: status $status"; echo "$output" | tail -40; exit 1
fi

python3 - "$WORK" $FRAMES <<'PY'
import sys
from PngPixels import pixels

work, frames = sys.argv[1], [int(f) for f in sys.argv[2:]]
BACKGROUND = (51, 115, 128)          # the camera's clear colour
# The same under the start-up's busy overlay (black at half opacity), up in the first frames.
DIMMED = tuple(c / 2.0 for c in BACKGROUND)

def background(c):
    return c == BACKGROUND or all(abs(a - b) <= 1 for a, b in zip(c, DIMMED))
ABOVE = range(120, 294, 3)           # the rows of pixels above the frame's top edge (y 298)
ENTRY = 310                          # just inside the frame's top edge
TOP_ROW = 375                        # the middle of the board's top row of cells
COLUMNS = [127, 223, 320, 416, 512]  # the middles of the five columns

def block(c):
    # The red, green and blue blocks; the frame and the gaps are grey, the background teal.
    r, g, b = c
    return max(r, g, b) - min(r, g, b) > 60 and c != BACKGROUND and not (g > 100 and b > 110 and r < 70)

problems, entering = [], []
for frame in frames:
    w, h, rows = pixels("%s/f%d.png" % (work, frame))
    at = lambda x, y: tuple(rows[y][x * 4:x * 4 + 3])
    # Under the overlay the blocks are told by their colours brought back to full strength.
    dimmed = at(40, ABOVE[0]) != BACKGROUND
    seen = (lambda x, y: tuple(min(255, 2 * v) for v in at(x, y))) if dimmed else at
    for y in ABOVE:
        for x in range(40, 600, 4):
            if not background(at(x, y)):
                problems.append("frame %d: (%d, %d) above the frame is %s, not the background" % (frame, x, y, at(x, y)))
                break
        else:
            continue
        break
    if all(block(seen(x, ENTRY)) for x in COLUMNS):
        entering.append(frame)
    if frame == frames[-1] and not all(block(seen(x, TOP_ROW)) for x in COLUMNS):
        problems.append("frame %d: the top row is not filled: %s" % (frame, [at(x, TOP_ROW) for x in COLUMNS]))
if not entering:
    problems.append("no frame shows the blocks coming in at the frame's top edge")
if problems:
    sys.exit("\n".join(problems))
print("ok   nothing is drawn above the board's frame; the blocks come in at its top edge (frames %s)" % entering)
PY
