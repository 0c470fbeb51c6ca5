#!/usr/bin/env bash
# The player as a process: its exit statuses and console lines on good, missing and damaged
# content. Usage: PlayerProcessTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0

# expect NAME STATUS TEXT... : runs the player on $WORK/NAME for $FRAMES frames (default 20) and
# checks its status and output.
expect() {
    local name=$1 status=$2; shift 2
    local output actual
    output=$("$PLAYER" --frames "${FRAMES:-20}" "$WORK/$name" 2>&1)
    actual=$?
    if [ "$actual" != "$status" ]; then
        echo "FAIL $name: status $actual, expected $status"; echo "$output"; failures=$((failures + 1)); return
    fi
    if grep -qE "Sanitizer|runtime error" <<<"$output"; then
        echo "FAIL $name: sanitizer report"; echo "$output"; failures=$((failures + 1)); return
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" <<<"$output"; then
            echo "FAIL $name: no line \"$text\""; echo "$output"; failures=$((failures + 1)); return
        fi
    done
    echo "ok   $name"
}

# build SOURCES DATA: the content and the managed assemblies of a data folder.
build() {
    "$TOOL" build "$1" "$2" --managed "$MANAGED" >/dev/null 2>"$WORK/tool.log" ||
        { echo "FAIL: content tool on $1"; cat "$WORK/tool.log"; exit 1; }
    cp -r "$MANAGED" "$2/Managed"
}

build "$SOURCES" "$WORK/good/Data"
# The default game's scripts greet from Start and count frames in Update; the board's cells turn
# 3 degrees a frame around the board: 600 degrees after 200 frames.
FRAMES=250 expect good 0 "Initialize engine version: 4.5.4p2 (" "FrameCounter: Hello from the board" \
    "FrameCounter: 200 frames" "(Filename: VantuEngineDebug Line: 49)" "BoardMotion: frame 200: Cell 0 at (0.25, 0.00, -0.43)"
if [ "$(grep -c "Initialize engine version" <<<"$("$PLAYER" --frames 3 "$WORK/good")")" != 1 ]; then
    echo "FAIL good: the version line is not printed exactly once"; failures=$((failures + 1))
fi

mkdir -p "$WORK/missing/Data"
expect missing 1 "No mainData file was found, quitting player!" "   engine intialization failed"

# Settings without the player settings manager.
mkdir -p "$WORK/nosettings-src"
python3 - "$SOURCES/mainData.json" "$WORK/nosettings-src/mainData.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["objects"] = [o for o in d["objects"] if o["class"] != "PlayerSettings"]
json.dump(d, open(sys.argv[2], "w"))
PY
build "$WORK/nosettings-src" "$WORK/nosettings/Data"
expect nosettings 1 "PlayerInitEngineNoGraphics settings: " "   engine intialization failed"

# A main data file cut short, and one whose object data is overwritten with noise: reported,
# never a crash.
for kind in truncated noise; do
    build "$SOURCES" "$WORK/$kind/Data"
    file="$WORK/$kind/Data/mainData"
    size=$(stat -c %s "$file")
    if [ "$kind" = truncated ]; then
        truncate -s $((size * 2 / 3)) "$file"
    else
        python3 -c "import random, sys; random.seed(7); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range($size // 2)))" |
            dd of="$file" bs=1 seek=$((size / 3)) conv=notrunc status=none
    fi
    output=$("$PLAYER" --frames 5 "$WORK/$kind" 2>&1)
    status=$?
    if { [ "$status" != 0 ] && [ "$status" != 1 ]; } || grep -qE "Sanitizer|runtime error" <<<"$output"; then
        echo "FAIL $kind: status $status"; echo "$output"; failures=$((failures + 1))
    else
        echo "ok   $kind (status $status)"
    fi
done

echo "$failures failed"
[ "$failures" = 0 ]
