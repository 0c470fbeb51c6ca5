#!/usr/bin/env bash
# The scripted-input page's examples as written: its road (the play button, the first level's node,
# the first-level hint's close control) and its chain, run by the page's own command line with its
# seed, twice, each from a fresh profile. Each run loads the first level and clears the chain's three
# blocks; the two runs' pictures are the same pixel for pixel; and nothing stands outside the
# board's frame: the strips left of the frame and below it show only the level's background colour;
# the first block's two rewards fly apart.
# Usage: InputExamplesReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER PAGE WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 PAGE=$5 WORK=$6
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

game_data "$TOOL" "$SOURCES" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# The page's code blocks after its "Examples" heading: the road, the chain, the pinch, the command.
python3 - "$PAGE" "$WORK" <<'PY' || { echo "FAIL: the page's examples cannot be read"; exit 1; }
import re, sys
text = open(sys.argv[1]).read()
blocks = re.findall(r"```\n(.*?)```", text[text.index("## Examples"):], re.S)
open(sys.argv[2] + "/road.input", "w").write(blocks[0] + blocks[1])
open(sys.argv[2] + "/command", "w").write(blocks[3].replace("\\\n", " "))
PY
for run in 1 2; do
    mkdir -p "$WORK/run$run/user"
    # The command with this tree's player and game, and the run's own folders for the profile
    # and the pictures.
    command=$(sed -e "s|\$(mktemp -d)|$WORK/run$run/user|" -e "s|build/run/bin/vantu-player|$PLAYER|" \
        -e "s|build/run/Game|$WORK/game|" -e "s|road.input|$WORK/road.input|" \
        -e "s|:\([a-z]*\.png\)|:$WORK/run$run/\1|g" "$WORK/command")
    (cd "$WORK" && eval "timeout -s KILL 300 env $command") >"$WORK/run$run/play.log" 2>&1
    status=$?
    log="$WORK/run$run/play.log"
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$log"; then
        fail "run $run: status $status or an error"; tail -40 "$log"; continue
    fi
    for line in "Level loaded: Board" "Board: level \"Three Chains\"" "Board: chain of 3 Red committed"; do
        grep -qF "$line" "$log" || fail "run $run: no line \"$line\""
    done
    removed=$(grep -c "^Board: removed Red" "$log")
    [ "$removed" = 3 ] || fail "run $run: $removed red blocks removed, not the chain's 3"
done

if [ "$failures" = 0 ]; then
    if result=$(python3 - "$WORK" 2>&1 <<'PY'
import sys

from PngPixels import pixels

work = sys.argv[1]
problems = []
for name in ("map.png", "level.png"):
    if pixels(work + "/run1/" + name)[2] != pixels(work + "/run2/" + name)[2]:
        problems.append("the two runs' %s differ" % name)
# The board's frame stands from x 49 to 591 and from y 297 to 838 of the 640 x 1136 picture; the
# level's background colour is (0.1, 0.1, 0.3).
_, _, rows = pixels(work + "/run1/level.png")
BACKGROUND = (26, 26, 76)
strips = {"left of the frame": (range(0, 46), range(330, 800)), "below the frame": (range(0, 640), range(844, 870))}
for strip, (xs, ys) in strips.items():
    odd = [(x, y) for y in ys for x in xs if tuple(rows[y][x * 4:x * 4 + 3]) != BACKGROUND]
    if odd:
        x, y = odd[0]
        problems.append("%d pixels %s are not the background, the first (%d, %d) %s" %
                        (len(odd), strip, x, y, tuple(rows[y][x * 4:x * 4 + 3])))
# At frame 320 the chain's first block has just given its two rewards: each flies from the block
# to its counter as a square of its kind's colour with its amount, the first kind's (cyan) a
# counter's row above the second's (magenta), both whole: neither stands on the other.
def square(colour):
    cells = [(x, y) for y in range(300, 840) for x in range(80, 560) if tuple(rows[y][x * 4:x * 4 + 3]) == colour]
    return (len(cells), min(y for _, y in cells), max(y for _, y in cells)) if cells else (0, 0, 0)
first, second = square((0, 220, 255)), square((255, 0, 200))
if first[0] < 1500 or second[0] < 1500 or first[2] >= second[1]:
    problems.append("the first block's rewards stand on one another: cyan %s, magenta %s (pixels, top, bottom)" %
                    (first, second))
if problems:
    sys.exit("\n".join(problems))
PY
    ); then
        echo "ok   the page's road loads the first level, its chain clears, and one seed gives one picture"
    else
        fail "pictures:"; echo "$result"
    fi
fi

echo "$failures failed"
[ "$failures" = 0 ]
