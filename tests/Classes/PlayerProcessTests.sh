#!/usr/bin/env bash
# The player as a process: its exit statuses and console lines on good, missing and damaged
# content. Usage: PlayerProcessTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
# The player's preferences and documents go to the test's folder.
export VANTU_USER_ROOT="$WORK/user"
failures=0

# expect NAME STATUS TEXT... : runs the player on $WORK/NAME for $FRAMES frames (default 20) and
# checks its status and output.
expect() {
    local name=$1 status=$2; shift 2
    local output actual
    output=$("$PLAYER" --frames "${FRAMES:-20}" --frame-time 0.02 "$WORK/$name" 2>&1)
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
    "FrameCounter: 200 frames" "FrameCounter: waited 2 s, at frame 1" "(Filename: VantuEngineDebug Line: 49)" "BoardMotion: frame 200: Cell 0 at (0.25, 0.00, -0.43)"
if [ "$(grep -c "Initialize engine version" <<<"$("$PLAYER" --frames 3 --frame-time 0.02 "$WORK/good")")" != 1 ]; then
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
    output=$("$PLAYER" --frames 5 --frame-time 0.02 "$WORK/$kind" 2>&1)
    status=$?
    if { [ "$status" != 0 ] && [ "$status" != 1 ]; } || grep -qE "Sanitizer|runtime error" <<<"$output"; then
        echo "FAIL $kind: status $status"; echo "$output"; failures=$((failures + 1))
    else
        echo "ok   $kind (status $status)"
    fi
done

# The bundle given relative to the current folder; the engine changes folders while it starts.
output=$(cd "$WORK" && "$PLAYER" --frames 3 --frame-time 0.02 good 2>&1)
status=$?
if [ "$status" != 0 ] || grep -q "Could not preload" <<<"$output"; then
    echo "FAIL relative bundle: status $status"; echo "$output"; failures=$((failures + 1))
else
    echo "ok   relative bundle"
fi

# expect_status NAME STATUS TEXT ARGS...: the player with ARGS ends with STATUS and prints TEXT.
expect_status() {
    local name=$1 status=$2 text=$3; shift 3
    local output actual
    output=$("$PLAYER" "$@" 2>&1)
    actual=$?
    if [ "$actual" != "$status" ] || ! grep -qF -- "$text" <<<"$output" || grep -qE "Sanitizer|runtime error" <<<"$output"; then
        echo "FAIL $name: status $actual, expected $status with \"$text\""; echo "$output"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
touch "$WORK/plainfile"
expect_status "missing bundle" 1 "vantu-player: no bundle folder at $WORK/nowhere" "$WORK/nowhere"
expect_status "file as bundle" 1 "vantu-player: the bundle $WORK/plainfile is not a folder" "$WORK/plainfile"
if [ "$(id -u)" != 0 ]; then
    mkdir -p "$WORK/locked" && chmod 000 "$WORK/locked"
    expect_status "unreadable bundle" 1 "cannot be read" "$WORK/locked"
    chmod 755 "$WORK/locked"
fi
expect_status "frames out of range" 2 "vantu-player: --frames needs a count of 0 or more, not \"99999999999999999999\"" \
    --frames 99999999999999999999 "$WORK/good"
expect_status "bad size" 2 "vantu-player: --size needs a size WxH" --size 0x480 "$WORK/good"
expect_status "bad orientation" 2 "vantu-player: --orientation needs an orientation from 1 to 4" --orientation 7 "$WORK/good"
expect_status "unknown device" 2 "vantu-player: --device-generation 99 is not a known device" --device-generation 99 "$WORK/good"
expect_status "unknown option" 2 "vantu-player: unknown option --bogus" --bogus
expect_status "help" 0 "--device-generation N" --help
for option in --frames --frame-time --size --orientation --pause-at --resume-at -batchmode -automated --help; do
    grep -qF -- "$option" <<<"$("$PLAYER" --help)" || { echo "FAIL help: no $option"; failures=$((failures + 1)); }
done

# Standard output starts with the platform's line feed.
"$PLAYER" --frames 1 --frame-time 0.01 "$WORK/good" >"$WORK/stdout.txt" 2>/dev/null
if [ "$(head -c 1 "$WORK/stdout.txt" | od -An -c | tr -d ' ')" != '\n' ]; then
    echo "FAIL line feed: standard output starts with \"$(head -c 20 "$WORK/stdout.txt")\""; failures=$((failures + 1))
else
    echo "ok   line feed"
fi

# Lifecycle events from the command line, in order, then termination after the last frame.
output=$("$PLAYER" --frames 8 --frame-time 0.02 --pause-at 3 --resume-at 6 --size 1136x640 --orientation 3 \
    --device-generation 8 "$WORK/good" 2>&1)
status=$?
lines=$(grep -E "^-> application" <<<"$output" | tr '\n' ' ')
want="-> applicationDidFinishLaunching() -> applicationDidBecomeActive() -> applicationWillResignActive() -> applicationDidBecomeActive() -> applicationWillTerminate() "
if [ "$status" != 0 ] || [ "$lines" != "$want" ]; then
    echo "FAIL lifecycle lines: status $status, lines: $lines"; echo "$output"; failures=$((failures + 1))
else
    echo "ok   lifecycle lines"
fi

# SIGTERM ends the player through its termination.
"$PLAYER" "$WORK/good" >"$WORK/term.txt" 2>&1 &
pid=$!
# Signalled once the game runs: its script greets from Start.
timeout 60 grep -m1 -q "FrameCounter: Hello" <(tail -F "$WORK/term.txt" 2>/dev/null)
kill -TERM "$pid"
wait "$pid"
status=$?
if [ "$status" != 0 ] || ! grep -qF -- "-> applicationWillTerminate()" "$WORK/term.txt"; then
    echo "FAIL SIGTERM: status $status"; cat "$WORK/term.txt"; failures=$((failures + 1))
else
    echo "ok   SIGTERM"
fi

echo "$failures failed"
[ "$failures" = 0 ]
