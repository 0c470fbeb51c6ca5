#!/usr/bin/env bash
# Distance-field text in the real player on OpenGL ES 3.0 (how the two versions draw is the
# graphics device's suites' to check): the default game with a script that places texts of the
# default content's distance-field font under an orthographic camera. Each glyph is drawn where
# its layout record puts it (white inside its quad, black beside it), an outline widens the glyph
# edge in its colour, a depth-writing quad in front hides a plain text, and an overlay text draws
# over such a quad. A large slash's slanted left edge moves steadily along its stroke: from row to
# row it moves right, never back, and it keeps within a third of a pixel of a straight line (an
# atlas made from a glyph cut to whole pixels shows steps of a pixel or two there).
# Usage: TextMeshReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
export PYTHONPATH="$(cd "$(dirname "$0")/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"

source "$(dirname "$0")/ScenarioGame.sh"
scenario_game TextMeshScenario

failed=0
api=3
out="$WORK/api$api"
mkdir -p "$out"
MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 8 --frame-time 0.02 \
    --size 256x256 --screenshot "6:$out/text.png" "$WORK/game" >"$out/player.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$out/player.log" ||
    ! grep -q "TextMeshScenario: built with the default font" "$out/player.log"; then
    echo "FAIL (api $api): status $status, a sanitizer report or no font"; tail -30 "$out/player.log"
    failed=1
elif ! python3 - "$out" <<'PY'
import re, sys
from PngPixels import pixels
out = sys.argv[1]
quads = {}
for line in open(out + "/player.log"):
    m = re.search(r"TextMeshScenario: (\w+) glyph (-?\d+) (-?\d+) (-?\d+) (-?\d+)", line)
    if m:
        quads[m.group(1)] = [int(v) for v in m.groups()[1:]]
w, h, rows = pixels(out + "/text.png")
def at(x, y):
    row = rows[h - 1 - (128 + y)]
    return tuple(row[4 * (128 + x):4 * (128 + x) + 3])
white = lambda c: min(c) >= 200
black = lambda c: max(c) <= 40
red = lambda c: c[0] >= 150 and c[1] <= 60 and c[2] <= 60
green = lambda c: c[1] >= 200 and c[0] <= 40 and c[2] <= 40
problems = []
if sorted(quads) != ["hidden", "outlined", "overlay", "plain", "slash"]:
    problems.append("glyph quads logged: %s" % quads)
else:
    def middle(name):
        x0, y0, x1, y1 = quads[name]
        return (x0 + x1) // 2, (y0 + y1) // 2, x0, x1
    cx, cy, x0, x1 = middle("plain")
    if not white(at(cx, cy)) or not black(at(x0 - 4, cy)) or not black(at(x1 + 4, cy)):
        problems.append("plain glyph: middle %s, beside %s %s" % (at(cx, cy), at(x0 - 4, cy), at(x1 + 4, cy)))
    cx, cy, x0, x1 = middle("outlined")
    edge = [at(x, cy) for x in range(cx - 20, cx)]
    if not white(at(cx, cy)) or not any(red(c) for c in edge):
        problems.append("outlined glyph: middle %s, towards its left edge %s" % (at(cx, cy), edge))
    cx, cy, _, _ = middle("hidden")
    if not green(at(cx, cy)):
        problems.append("the quad in front hides the plain text: %s" % (at(cx, cy),))
    cx, cy, x0, _ = middle("overlay")
    if not white(at(cx, cy)) or not green(at(x0 - 4, cy)):
        problems.append("overlay text over the quad: %s, the quad beside it %s" % (at(cx, cy), at(x0 - 4, cy)))
    # Where the slash's left edge crosses half way from black to white, row by row over the middle
    # half of its height.
    x0, y0, x1, y1 = quads["slash"]
    edge = []
    for y in range(y0 + (y1 - y0) // 4, y1 - (y1 - y0) // 4):
        row = [at(x, y)[0] for x in range(x0 - 2, x1 + 2)]
        i = next((i for i in range(1, len(row)) if row[i - 1] < 128 <= row[i]), None)
        if i is None:
            problems.append("slash: no left edge in row %d: %s" % (y, row))
            break
        edge.append((y, x0 - 2 + i - 1 + (128 - row[i - 1]) / float(row[i] - row[i - 1])))
    if len(edge) > 10:
        n = float(len(edge))
        my, mx = sum(y for y, _ in edge) / n, sum(x for _, x in edge) / n
        slope = sum((y - my) * (x - mx) for y, x in edge) / sum((y - my) ** 2 for y, _ in edge)
        off = max(abs(x - (mx + slope * (y - my))) for y, x in edge)
        steps = [b[1] - a[1] for a, b in zip(edge, edge[1:])]
        if slope <= 0 or min(steps) < 0 or off > 0.34:
            problems.append("slash: its left edge by row %s (slope %.3f, %.2f pixels off a line at most, "
                            "smallest step %.3f)" % (["%.2f" % x for _, x in edge], slope, off, min(steps)))
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
then
    echo "FAIL (api $api)"; grep -o "TextMeshScenario: .*" "$out/player.log"; failed=1
fi
[ $failed = 0 ] && echo "all passed"
exit $failed
