#!/usr/bin/env bash
# The default game's first picture, on device version 2 (the device versions' own differences are
# the graphics device suites'): the board is drawn under the camera's own background, each block in
# its element's idle frame of the block sheet at its place once the level's blocks have dropped in
# (frame 60), and one cell higher as they start (frame 1), when the game is still starting and its
# busy overlay (black at half opacity) covers everything.
# Usage: DefaultGamePictureTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
# The default level without its first-level hint: the hint's popup would hold the board's input.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
export VANTU_USER_ROOT="$WORK/user"
failures=0

# The board alone: the level display and the effects scene above the board are taken out.
mkdir -p "$WORK/src" && cp -r "$SOURCES"/. "$WORK/src/"
python3 "$(dirname "$0")/WithoutLevelHud.py" "$WORK/src" || exit 1
game_data "$TOOL" "$WORK/src" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

cat >"$WORK/check.py" <<'PY'
import sys

from PngPixels import pixels

# What the default content holds: a 640x1136 screen under an orthographic camera of half-height
# 6.5 looking at (0, 1); cells 1 unit wide, 1.1 apart, centred on (0, 1), top row first; the
# idle frames' colours of the block sheet (Content/make-images); the camera's background.
W, H, HALF, PITCH = 640, 1136, 6.5, 1.1
SCALE = H / (2 * HALF)
ROWS = ["RGBRG", "GBRGB", "BRGBR", "RGBRG", "GBRGB"]
COLOURS = {"R": (230, 61, 46), "G": (69, 204, 46), "B": (80, 102, 153)}
BACKGROUND = (51, 115, 128)
TOLERANCE = 8

def at(col, row, dx=0.0, dy=0.0):
    # The screen point of a cell's centre moved by (dx, dy) world units; rows of the PNG run down.
    return (int(round(W / 2 + ((col - 2) * PITCH + dx) * SCALE)),
            int(round(H / 2 - ((2 - row) * PITCH + dy) * SCALE)))

def near(a, b):
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))

def rgb(rows, p):
    return tuple(rows[p[1]][p[0] * 4:p[0] * 4 + 3])

def dim(colour, factor):
    return tuple(int(round(c * factor)) for c in colour)

problems = []
shots = []
# The first picture is under the busy overlay, which halves every colour; the last is not.
for path, factor in zip(sys.argv[1:], (0.5, 1.0)):
    w, h, rows = pixels(path)
    if (w, h) != (W, H):
        sys.exit("%s: size %dx%d" % (path, w, h))
    shots.append((path, rows, factor))
    for p in ((5, 5), (W - 6, 5), (W // 2, 60), (W // 2, H - 60), (5, H - 6), (W - 6, H - 6)):
        if not near(rgb(rows, p), dim(BACKGROUND, factor)):
            problems.append("%s: background at %s is %s, not %s" % (path, p, rgb(rows, p), dim(BACKGROUND, factor)))
# The first frame shows each block a cell above its place (the top row's above the board), the
# last each in its place.
for (path, rows, factor), rise in ((shots[0], 1), (shots[-1], 0)):
    for row, letters in enumerate(ROWS):
        for col, letter in enumerate(letters):
            if row - rise < 0:
                continue
            p = at(col, row - rise)
            expected = dim(COLOURS[letter], factor)
            if not near(rgb(rows, p), expected):
                problems.append("%s: block (%d, %d) at %s is %s, not %s" % (path, col, row, p, rgb(rows, p), expected))
if problems:
    sys.exit("\n".join(problems[:12]))
PY

api=2
# The run in a user folder of its own (see the screenshot runs of PlayerProcessTests.sh).
output=$(VANTU_USER_ROOT="$WORK/user-$api" "$PLAYER" --api $api --frames 61 --frame-time 0.02 --screenshot "1:$WORK/api$api-1.png" \
    --screenshot "60:$WORK/api$api-60.png" "$WORK/game" 2>&1)
status=$?
if [ "$status" != 0 ] || grep -qE "Sanitizer|runtime error" <<<"$output"; then
    echo "FAIL api $api: status $status"; echo "$output" | tail -40; failures=$((failures + 1))
elif result=$(python3 "$WORK/check.py" "$WORK/api$api-1.png" "$WORK/api$api-60.png" 2>&1); then
    echo "ok   api $api: the board's blocks in their colours, dropping in under the busy overlay, the background"
else
    echo "FAIL api $api:"; echo "$result"; failures=$((failures + 1))
fi
# The check itself fails on a frame that is one flat colour.
python3 - "$WORK/flat.png" <<'PY'
import struct, sys, zlib
w, h = 640, 1136
def chunk(k, d): return struct.pack(">I", len(d)) + k + d + struct.pack(">I", zlib.crc32(k + d) & 0xFFFFFFFF)
rows = b"".join(b"\x00" + bytes((51, 115, 128, 255)) * w for _ in range(h))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                              chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
if python3 "$WORK/check.py" "$WORK/flat.png" "$WORK/flat.png" >/dev/null 2>&1; then
    echo "FAIL flat frame: the check passes a frame of the background alone"; failures=$((failures + 1))
else
    echo "ok   flat frame refused"
fi

echo "$failures failed"
[ "$failures" = 0 ]
