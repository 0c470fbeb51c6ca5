#!/usr/bin/env bash
# The default content's two themed levels played to their end by scripted touches, each scenario
# once, on one device version: the win and the loss on 3.0, the bonus on 2.0 (the device layer has
# suites of its own on both). "Three Chains" (one element, collect 9 of it in 5 moves) is won with
# three chains: the log holds the three commits and the moves used, the flow's win line, its
# level-end report and the result scene loaded 150 frames (3.0 s) after the win, and the start-up
# lock released before the first move; the preferences hold stage 1; the pictures show the theme's
# background colour, board art, middle and top art and sky layer at known pixels, and the cloud
# layer scrolled between two frames. With the bootstrap's bonus threshold at 1 the same level goes
# through the bonus sweep, which uses the moves left, to the win. "One Move" (one move, a goal of
# 30) is lost: one chain, the out-of-moves broadcast and the out-of-moves scene added 38 frames
# (0.75 s) later.
# Usage: LevelFlowReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

# The content with the board's level source made the level under test (its level object's source
# copied over it), and the bonus threshold.
build() {
    local name=$1 level=$2 bonus=$3
    cp -r "$SOURCES" "$WORK/src-$name"
    python3 - "$WORK/src-$name/mainData.json" "$level" "$bonus" <<'PY' || return 1
import json, sys

path, level, bonus = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = json.load(open(path))
objects = data["objects"]
named = {o["fields"]["m_Name"]: o["pathID"] for o in objects if o["class"] == "GameObject"}
def source_on(holder):
    return next(o for o in objects if o["class"] == "MonoBehaviour" and "levelIndex" in o["fields"] and
                o["fields"]["m_GameObject"]["m_PathID"] == holder)
wanted, board = source_on(named[level]), source_on(named["Board"])
for key, value in wanted["fields"].items():
    if key not in ("m_GameObject", "m_Enabled"):
        board["fields"][key] = value
for o in objects:
    # Without the first-level hint, whose popup would hold the board's input (PopupReplay plays it).
    # Played at once: the fresh launch does not go to the start screen.
    if o["class"] == "MonoBehaviour" and "startScene" in o["fields"]:
        o["fields"]["startScene"] = ""
    if o["class"] == "MonoBehaviour" and "firstLevelHint" in o["fields"]:
        o["fields"]["firstLevelHint"]["id"] = ""
    if o["class"] == "MonoBehaviour" and "rewardsFromLevel" in o["fields"] and bonus:
        o["fields"]["rewardsFromLevel"] = bonus
json.dump(data, open(path, "w"), indent=2)
PY
    game_data "$TOOL" "$WORK/src-$name" "$MANAGED" "$WORK/$name/Data" "$WORK/tool-$name.log" ||
        { cat "$WORK/tool-$name.log"; return 1; }
    cp -r "$MANAGED" "$WORK/$name/Data/Managed"
}
build won "Three Chains" 0 && build bonus "Three Chains" 1 && build lost "One Move" 0 ||
    { echo "FAIL: content tool"; exit 1; }

# Three chains of three along the middle row, left to right; the blocks have dropped in by frame
# 40 and each chain's refill and checks are over 90 frames later.
: >"$WORK/chains.input"
for start in 40 130 220; do
    cat >>"$WORK/chains.input" <<IN
$start touch began 0 112 284
$((start + 2)) touch moved 0 136 284
$((start + 4)) touch moved 0 160 284
$((start + 6)) touch moved 0 184 284
$((start + 8)) touch moved 0 208 284
$((start + 10)) touch ended 0 208 284
IN
done
head -6 "$WORK/chains.input" >"$WORK/chain.input"

run() {
    local name=$1 api=$2 frames=$3 input=$4
    shift 4
    VANTU_USER_ROOT="$WORK/user-$name$api" timeout -s KILL 300 "$PLAYER" --api $api --frames $frames --frame-time 0.02 \
        --input "$input" "$@" "$WORK/$name" >"$WORK/$name$api.log" 2>&1
    local status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$WORK/$name$api.log"; then
        fail "$name api $api: status $status or an error"; tail -40 "$WORK/$name$api.log"; return 1
    fi
}

# The frame of the first line that starts with the text, from its "at frame N".
frame_of() {
    grep -m1 "^$2" "$1" | sed -n 's/.* at frame \([0-9]*\)$/\1/p'
}

# Within a frame of the delay (the game clock adds the frame time up in floats).
near_frames() {
    local a=$1 b=$2 delay=$3
    [ -n "$a" ] && [ -n "$b" ] && [ $((b - a - delay)) -ge -1 ] && [ $((b - a - delay)) -le 1 ]
}

api=3
log="$WORK/won$api.log"
if run won $api 440 "$WORK/chains.input" --screenshot "38:$WORK/before$api.png" --screenshot "100:$WORK/f100-$api.png" \
    --screenshot "150:$WORK/f150-$api.png" --screenshot "400:$WORK/after$api.png"; then
    commits=$(grep -c "^Board: chain of 3 Red committed" "$log")
    [ "$commits" = 3 ] || fail "won api $api: $commits commits, not 3"
    for line in "Board: move 3 of 5 used" "GameFlow: the level is won" \
                "GameFlow: level end reported: won, 3 of 5 moves, 9 blocks" "Level loaded: LevelComplete" "Show screen Level Results (LevelResultsScreen)"; do
        grep -qF "$line" "$log" || fail "won api $api: no line \"$line\""
    done
    grep -q "^Board: move 4 of" "$log" && fail "won api $api: a move past the three chains"
    # The first level's start releases the start-up lock, before the first chain's move.
    end=$(grep -n "^End operation Startup" "$log" | head -1 | cut -d: -f1)
    first=$(grep -n "^Board: move 1 of" "$log" | head -1 | cut -d: -f1)
    [ -n "$end" ] && [ -n "$first" ] && [ "$end" -lt "$first" ] ||
        fail "won api $api: the start-up lock ends at log line $end, the first move at $first"
    grep -q "^Board: level state Bonus" "$log" && fail "won api $api: a bonus below the threshold"
    won=$(frame_of "$log" "Board: level state Won")
    loaded=$(frame_of "$log" "Board: loading scene LevelComplete")
    near_frames "$won" "$loaded" 150 || fail "won api $api: won at frame $won, the result scene at $loaded, not 150 later"
    if result=$(python3 - "$WORK/user-won$api/Library/Preferences/UserDefaults" <<'PY' 2>&1
import sys

# Each entry: a line "KIND KEY-LENGTH VALUE", then the key.
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
stage = None
for head, key in zip(lines, lines[1:]):
    parts = head.split(" ")
    if key == "~Stage.stage" and len(parts) == 3 and parts[0] == "I":
        stage = int(parts[2])
if stage != 1:
    sys.exit("the stored stage is %s, not 1" % stage)
PY
    ); then :; else fail "won api $api: $result"; fi
    if result=$(python3 - "$WORK/before$api.png" "$WORK/after$api.png" "$WORK/f100-$api.png" "$WORK/f150-$api.png" 2>&1 <<'PY'
import sys

from PngPixels import pixels

# A 640x1136 screen of the level scene's orthographic camera (half-height 6.5 at y 1); the
# meadow theme's colours (Content/make-images) and background (0.1, 0.1, 0.3).
W, H = 640, 1136
BACKGROUND, BOARD, MIDDLE, TOP, SKY = (26, 26, 77), (200, 170, 90), (150, 60, 160), (240, 200, 60), (40, 90, 200)
# The background below the board, the board art in the gap between the first two columns of the
# middle row, the middle and top art above the board, the sky beside the cloud layer.
POINTS = (((W - 6, H - 6), BACKGROUND), ((176, 568), BOARD), ((320, 290), MIDDLE), ((320, 200), TOP), ((5, 100), SKY))

def rgb(rows, p):
    return tuple(rows[p[1]][p[0] * 4:p[0] * 4 + 3])

def near(a, b):
    return all(abs(u - v) <= 8 for u, v in zip(a, b))

problems = []
shots = [pixels(path) for path in sys.argv[1:]]
for path, (w, h, rows) in zip(sys.argv[1:3], shots):
    if (w, h) != (W, H):
        sys.exit("%s: size %dx%d" % (path, w, h))
    for p, colour in POINTS:
        if not near(rgb(rows, p), colour):
            problems.append("%s: %s is %s, not %s" % (path.split("/")[-1], p, rgb(rows, p), colour))
# The cloud layer's colour runs across its width: scrolled, the same point shows another one.
for p in ((320, 60), (120, 60)):
    a, b = rgb(shots[2][2], p), rgb(shots[3][2], p)
    if abs(a[0] - b[0]) < 20:
        problems.append("the cloud layer at %s is %s at frame 100 and %s at frame 150" % (p, a, b))
if problems:
    sys.exit("\n".join(problems))
PY
    ); then
        echo "ok   won api $api: three chains win, the result scene follows, the theme's backdrop shows"
    else
        fail "won api $api pictures:"; echo "$result"
    fi
fi

api=2
log="$WORK/bonus$api.log"
if run bonus $api 460 "$WORK/chains.input"; then
    for line in "Board: move 5 of 5 used" "GameFlow: the level is won" "GameFlow: level end reported: won, 5 of 5 moves"; do
        grep -qF "$line" "$log" || fail "bonus api $api: no line \"$line\""
    done
    bonus=$(frame_of "$log" "Board: level state Bonus")
    won=$(frame_of "$log" "Board: level state Won")
    loaded=$(frame_of "$log" "Board: loading scene LevelComplete")
    [ -n "$bonus" ] && [ -n "$won" ] && [ "$bonus" -lt "$won" ] || fail "bonus api $api: bonus at frame $bonus, won at $won"
    # The moves left are used in the bonus, after the third chain's move.
    order=$(grep -E "^Board: (move [0-9]|level state)" "$log" | sed 's/ at frame.*//' | tr '\n' '|')
    [ "$order" = "Board: move 1 of 5 used|Board: move 2 of 5 used|Board: move 3 of 5 used|Board: level state Bonus|Board: move 4 of 5 used|Board: move 5 of 5 used|Board: level state Won|" ] ||
        fail "bonus api $api: $order"
    near_frames "$won" "$loaded" 150 || fail "bonus api $api: won at frame $won, the result scene at $loaded"
    [ $failures = 0 ] && echo "ok   bonus api $api: the bonus sweep uses the moves left and the level is won"
fi

api=3
log="$WORK/lost$api.log"
if run lost $api 150 "$WORK/chain.input"; then
    for line in "Board: chain of 3 Red committed" "Board: move 1 of 1 used" \
                'Broadcasting "OnGameFlowStateChanged"' "Show screen Out Of Moves Popup (OutOfMovesPopup)"; do
        grep -qF "$line" "$log" || fail "lost api $api: no line \"$line\""
    done
    grep -qF "GameFlow: the level is won" "$log" && fail "lost api $api: won"
    out=$(frame_of "$log" "Board: level state OutOfMoves")
    added=$(frame_of "$log" "Board: adding scene OutOfMoves")
    near_frames "$out" "$added" 38 || fail "lost api $api: out of moves at frame $out, the popup scene at $added, not 38 later"
    [ $failures = 0 ] && echo "ok   lost api $api: one chain uses the one move, the out-of-moves scene follows"
fi

echo "$failures failed"
[ "$failures" = 0 ]
