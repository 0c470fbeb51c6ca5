#!/usr/bin/env bash
# The player as a process: its exit statuses and console lines on good, missing and damaged
# content. Usage: PlayerProcessTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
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
    game_data "$TOOL" "$1" "$MANAGED" "$2" "$WORK/tool.log" ||
        { echo "FAIL: content tool on $1"; cat "$WORK/tool.log"; exit 1; }
    cp -r "$MANAGED" "$2/Managed"
}

# The default game without its first-level hint, whose popup would darken the screenshots.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
build "$SOURCES" "$WORK/good/Data"
# The default game's scripts greet from Start and count frames in Update; the board is built from
# the level the scene describes, its bottom left block first.
FRAMES=250 expect good 0 "Initialize engine version: 4.5.4p2 (" "FrameCounter: Hello from the board" \
    "FrameCounter: 200 frames" "FrameCounter: waited 2 s, at frame 1" "FrameCounter.cs Line: 17)" \
    "Board: placed Green at (0, 0)" 'Board: level "First Steps": 5 x 5, 25 blocks, 15 moves, 1 tiers'

# The engine's and the game's assemblies start from their native images, compiled by the build
# beside them: the runtime says which images it found and which it refused. The checks below of
# the start-up's own lines read this run's output too (the runtime's log adds lines of its own).
images=$(MONO_LOG_LEVEL=info MONO_LOG_MASK=aot "$PLAYER" --frames 1 --frame-time 0.02 "$WORK/good" 2>&1)
if [ "$(grep -c "Initialize engine version" <<<"$images")" != 1 ]; then
    echo "FAIL good: the version line is not printed exactly once"; failures=$((failures + 1))
fi
missing_images=""
for assembly in VantuEngine Game Glidebone_Runtime UIToolkit TextMesh; do
    grep -qF "AOT: image '$WORK/good/Data/Managed/$assembly.dll.so' found" <<<"$images" ||
        missing_images="$missing_images $assembly"
done
if [ -n "$missing_images" ] || grep -q "is unusable" <<<"$images"; then
    echo "FAIL native images: not used for$missing_images"; grep "AOT" <<<"$images"; failures=$((failures + 1))
else
    echo "ok   native images"
fi
# The default game plays no Ogg Vorbis sound and no tracker module: their decoders' libraries
# load with the first sound of their format, never with the process. The digests need no crypto
# library.
# The loader's lines of the player's own process only: a symbolizer it starts loads its own.
LD_DEBUG=files LD_DEBUG_OUTPUT="$WORK/loader" "$PLAYER" --frames 1 --frame-time 0.02 "$WORK/good" >/dev/null 2>&1 &
player_pid=$!
wait "$player_pid"
unused_libraries=$(grep -oE "file=lib(vorbisfile|openmpt|crypto)[^ ]*" "$WORK/loader.$player_pid" | sort -u |
    tr '\n' ' ')
if [ ! -s "$WORK/loader.$player_pid" ]; then
    echo "FAIL libraries: the loader wrote no lines"; failures=$((failures + 1))
elif [ -n "$unused_libraries" ]; then
    echo "FAIL libraries: loaded at start-up: $unused_libraries"; failures=$((failures + 1))
else
    echo "ok   libraries"
fi
# The game's image makes the runtime load what the game references: the script manager loads
# (and checks) the listed ones first, so that none of them comes from the runtime's own loader
# (which asks whether a file it loads is a platform assembly).
loads=$(grep -o "Loading [^ ]* into Vantu Child Domain" <<<"$images" | sed "s| into.*||; s|.*/||" | tr '\n' ' ')
if [ "$loads" != "VantuEngine.dll Glidebone_Runtime.dll UIToolkit.dll Game.dll TextMesh.dll " ] ||
    grep -q "^Platform assembly: $WORK" <<<"$images"; then
    echo "FAIL assembly order: $loads"; grep "Platform assembly" <<<"$images"; failures=$((failures + 1))
else
    echo "ok   assembly order"
fi
# A damaged assembly that the game references fails its check before the game's image would
# have the runtime load it: the start-up ends with the error, never with a signal.
cp -r "$WORK/good" "$WORK/damaged-reference"
python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[1], "wb").write(d[:len(d) // 2])' \
    "$WORK/damaged-reference/Data/Managed/UIToolkit.dll"
expect damaged-reference 1 'Loading script assembly "Managed/UIToolkit.dll" failed!' \
    "The assembly Managed/UIToolkit.dll is damaged"

mkdir -p "$WORK/missing/Data"
# The content holds every manager the player loads: none is made from code.
if grep -q "Loading manager failed" <<<"$images"; then
    echo "FAIL managers: a manager of the default content is missing"; failures=$((failures + 1))
else
    echo "ok   managers"
fi
# The game's data folder holds the engine's and the game's assemblies, no test assembly.
if ls "$MANAGED" "$WORK/good/Data/Managed" | grep -qi "tests"; then
    echo "FAIL managed folder: a test assembly ships with the game: $(ls "$MANAGED")"; failures=$((failures + 1))
else
    echo "ok   managed folder"
fi

expect missing 1 "No mainData file was found, quitting player!" "   engine intialization failed"

# Settings without the player settings manager (beside the other sources, which the scene's
# script fields refer to).
mkdir -p "$WORK/nosettings-src"
cp "$SOURCES"/*.json "$SOURCES"/*.png "$WORK/nosettings-src/"
if [ -d "$SOURCES/Shaders" ]; then cp -r "$SOURCES/Shaders" "$WORK/nosettings-src/"; fi
python3 - "$SOURCES/mainData.json" "$WORK/nosettings-src/mainData.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["objects"] = [o for o in d["objects"] if o["class"] != "PlayerSettings"]
json.dump(d, open(sys.argv[2], "w"))
PY
# Only the changed main data is built again, into a copy of the good game's data.
content_variant "$TOOL" "$MANAGED" "$SOURCES" "$WORK/good/Data" "$WORK/nosettings-src" "$WORK/nosettings/Data" ||
    { echo "FAIL: content tool on $WORK/nosettings-src"; cat "$WORK/nosettings/Data.log"; exit 1; }
expect nosettings 1 "PlayerInitEngineNoGraphics settings: " "   engine intialization failed"

# A main data file cut short, and one whose object data is overwritten with noise: reported,
# never a crash.
for kind in truncated noise; do
    # A copy of the good game's data: the same bytes as a build of the same sources.
    rm -rf "$WORK/$kind" && mkdir -p "$WORK/$kind" && cp -r "$WORK/good/Data" "$WORK/$kind/Data"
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
    # Noise may leave the game a maximum time step below the frame time, which is refused.
    if [ "$status" = 2 ] && grep -qF "is more than the game's maximum time step" <<<"$output"; then
        status=1
    fi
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
    # Left for checks of their own on the same run.
    status_output=$output
    if [ "$actual" != "$status" ] || ! grep -qF -- "$text" <<<"$output" || grep -qE "Sanitizer|runtime error" <<<"$output"; then
        echo "FAIL $name: status $actual, expected $status with \"$text\""; echo "$output"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
touch "$WORK/plainfile"
# Bundle mistakes and a frame time the game cannot take are mistakes of the command line: one
# line on standard error, status 2, before the engine starts (nothing on standard output, not even
# an empty line, and no sanitizer report).
refused_at_once() {
    local name=$1 text=$2; shift 2
    local errors actual
    errors=$("$PLAYER" "$@" 2>&1 >"$WORK/refused.out")
    actual=$?
    if [ "$actual" != 2 ] || [ "$errors" != "$text" ] || [ -s "$WORK/refused.out" ]; then
        echo "FAIL $name: status $actual, standard error: $errors"; cat "$WORK/refused.out"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
mkdir -p "$WORK/no-data"
refused_at_once "missing bundle" "vantu-player: no bundle folder at $WORK/nowhere" "$WORK/nowhere"
refused_at_once "file as bundle" "vantu-player: the bundle $WORK/plainfile is not a folder" "$WORK/plainfile"
refused_at_once "bundle without data" "vantu-player: the bundle folder $WORK/no-data holds no Data folder" "$WORK/no-data"
refused_at_once "no bundle" "vantu-player: the bundle folder $(dirname "$PLAYER") holds no Data folder" --frames 1
if [ "$(id -u)" != 0 ]; then
    mkdir -p "$WORK/locked" && chmod 000 "$WORK/locked"
    expect_status "unreadable bundle" 2 "cannot be read" "$WORK/locked"
    chmod 755 "$WORK/locked"
fi
expect_status "version" 0 "vantu-player 4.5.4p2 (" --version
expect_status "frames out of range" 2 "vantu-player: --frames needs a count of 0 or more, not \"99999999999999999999\"" \
    --frames 99999999999999999999 "$WORK/good"
expect_status "bad size" 2 "vantu-player: --size needs a size WxH" --size 0x480 "$WORK/good"
# Beyond the devices' render targets: refused at once, not rendered slowly into gigabytes.
expect_status "huge size" 2 "vantu-player: --size needs a size WxH of 1 to 4096 pixels each, not \"16384x16384\"" \
    --size 16384x16384 "$WORK/good"
# A frame time the clocks would clamp (the game's maximum step is 1/3 s) or round up to their
# smallest step is refused: --frame-time is exact or nothing.
refused_at_once "frame time above the maximum step" \
    "vantu-player: --frame-time 1 is more than the game's maximum time step of 0.333333 s" \
    --frame-time 1 --frames 3 "$WORK/good"
expect_status "frame time below the smallest step" 2 \
    "vantu-player: --frame-time needs a time in seconds from 0.00001 to the game's maximum time step" \
    --frame-time 0.000001 --frames 3 "$WORK/good"
expect_status "frame time at the maximum step" 0 "-> applicationWillTerminate()" --frame-time 0.33333334 --frames 3 "$WORK/good"
expect_status "bad orientation" 2 "vantu-player: --orientation needs an orientation from 1 to 4" --orientation 7 "$WORK/good"
expect_status "unknown device" 2 "vantu-player: --device-generation 99 is not a known device" --device-generation 99 "$WORK/good"
refused_at_once "unknown option" "vantu-player: unknown option --bogus (--help lists the options)" --bogus
expect_status "help" 0 "--device-generation N" --help
help=$("$PLAYER" --help)
for option in --frames --frame-time --size --orientation --pause-at --resume-at --input -batchmode -automated --help; do
    grep -qF -- "$option" <<<"$help" || { echo "FAIL help: no $option"; failures=$((failures + 1)); }
done

# A run that starts writes the platform's line feed first; a refused one writes nothing.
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

# An input script drives the game: a tap and a drag reach the game's touch handler, which logs
# them (screen pixels, origin bottom left, on the default 640x1136 screen), and the lifecycle
# events of the script run in their frames. Two runs give the same lines.
cat >"$WORK/input.txt" <<'INPUT'
# comments and blank lines are skipped

3 touch began 0 100 200
4 touch moved 0 120 200
5 touch began 1 10 10
5 touch ended 1 10 10
  6 touch ended 0 120 200
7 accel 0 -1 0
8 controller 1 button a down
9 key down left ctrl
10 resign
12 active
INPUT
run_input() { (cd "$WORK" && "$PLAYER" --frames 16 --frame-time 0.02 --input input.txt good 2>&1); }
output=$(run_input)
status=$?
touches=$(grep "^TouchLogger:" <<<"$output" | tr '\n' '|')
# The tap of finger 1, sent whole before frame 5, is seen as began in frame 5 and ended in frame 6.
want="TouchLogger: finger 0 began at (200, 736), taps 1|TouchLogger: finger 1 began at (20, 1116), taps 1|TouchLogger: finger 0 ended at (240, 736), taps 1|TouchLogger: finger 1 ended at (20, 1116), taps 1|"
if [ "$status" != 0 ] || [ "$touches" != "$want" ] || ! grep -qF -- "-> applicationWillResignActive()" <<<"$output" ||
    grep -qE "Sanitizer|runtime error" <<<"$output"; then
    echo "FAIL input script: status $status, touches: $touches"; echo "$output"; failures=$((failures + 1))
elif [ "$(grep "^TouchLogger:" <<<"$(run_input)" | tr '\n' '|')" != "$want" ]; then
    echo "FAIL input script: a second run differs"; failures=$((failures + 1))
else
    echo "ok   input script"
fi
# Malformed lines name their line number and stop the run with status 2.
printf '1 touch began 0 1 1\n\n2 touch began 0 100\n' >"$WORK/bad-touch.txt"
expect_status "input: short touch" 2 "vantu-player: $WORK/bad-touch.txt line 3: a touch needs" --input "$WORK/bad-touch.txt" "$WORK/good"
printf '# x\n0 resign\n' >"$WORK/bad-frame.txt"
expect_status "input: frame 0" 2 "line 2: \"0\" is not a frame number of 1 or more" --input "$WORK/bad-frame.txt" "$WORK/good"
printf '4 key down no such key\n' >"$WORK/bad-key.txt"
expect_status "input: key name" 2 "line 1: \"no such key\" is not a key code or name" --input "$WORK/bad-key.txt" "$WORK/good"
printf '4 jump\n' >"$WORK/bad-event.txt"
expect_status "input: unknown event" 2 "line 1: unknown event \"jump\"" --input "$WORK/bad-event.txt" "$WORK/good"
# A NUL byte is escaped in the message, which would otherwise end at it.
printf '\x00 resign\n' >"$WORK/bad-nul.txt"
expect_status "input: NUL byte" 2 "vantu-player: $WORK/bad-nul.txt line 1: \"\\x00 resign\" holds a NUL byte" \
    --input "$WORK/bad-nul.txt" "$WORK/good"
expect_status "input: missing file" 2 "vantu-player: cannot read the input file $WORK/none.txt" --input "$WORK/none.txt" "$WORK/good"
expect_status "input: no file" 2 "vantu-player: --input needs a file of input events" --input
# Frames that go backwards would end a touch before it began; a touch screens away is a typo.
printf '6 touch began 0 10 10\n5 touch ended 0 10 10\n' >"$WORK/bad-order.txt"
expect_status "input: frames backwards" 2 "line 2: frame 5 comes after frame 6 of an earlier line" \
    --input "$WORK/bad-order.txt" "$WORK/good"
printf '3 touch began 0 5000 10\n' >"$WORK/bad-where.txt"
expect_status "input: far touch" 2 "line 1: the touch at (5000, 10) lies far outside the screen" \
    --input "$WORK/bad-where.txt" "$WORK/good"
expect_status "input: folder" 2 "vantu-player: the input file $WORK is a folder" --input "$WORK" "$WORK/good"
# A FIFO is not waited on (its open would block the start-up until a writer came).
mkfifo "$WORK/input.fifo"
expect_status "input: fifo" 2 "vantu-player: the input file $WORK/input.fifo is not a regular file" \
    --input "$WORK/input.fifo" "$WORK/good"

# SIGTERM ends the player through its termination.
"$PLAYER" "$WORK/good" >"$WORK/term.txt" 2>&1 &
pid=$!
# Signalled once the game runs: its script greets from Start.
timeout 60 grep -m1 -q "FrameCounter: Hello" <(tail -F "$WORK/term.txt" 2>/dev/null)
kill -TERM "$pid"
wait "$pid"
status=$?
# After the orderly shutdown the status tells the signal: 128 + 15.
if [ "$status" != 143 ] || ! grep -qF -- "-> applicationWillTerminate()" "$WORK/term.txt"; then
    echo "FAIL SIGTERM: status $status"; cat "$WORK/term.txt"; failures=$((failures + 1))
else
    echo "ok   SIGTERM"
fi

# Rendered frames: presented frames as PNG files, headless, checked pixel by pixel. Around the
# default game's board the camera's background colour shows: (51, 115, 128, 255), in these early
# frames under the start-up's busy overlay (black at half opacity), which halves the colour and
# leaves the alpha (the board itself is checked by DefaultGamePictureTests.sh).
cat >"$WORK/png.py" <<'PY'
import sys
from PngPixels import pixels
path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
w, h, rows = pixels(path)
if (w, h) != (want_w, want_h): sys.exit("size %dx%d" % (w, h))
want = (51 / 2.0, 115 / 2.0, 128 / 2.0, 255)
for x, y in ((0, 0), (w - 1, h - 1), (w // 2, 3), (3, h - 5)):
    got = tuple(rows[y][x * 4:x * 4 + 4])
    if any(abs(g - e) > 1 for g, e in zip(got, want)):
        sys.exit("pixel (%d, %d) is %s" % (x, y, got))
PY
rm -f "$WORK"/shot*.png
# A user folder of its own, without the program binaries the runs above cached: after a frame that
# drew with programs loaded from those binaries, LeakSanitizer's thread tracer can crash at exit
# (signal 11 while it walks the main thread), depending on the folder's path.
output=$(cd "$WORK" && VANTU_USER_ROOT="$WORK/user-shots" "$PLAYER" --frames 12 --frame-time 0.02 --screenshot 10:shot10.png --screenshot "3:$WORK/shot3.png" good 2>&1)
status=$?
if [ "$status" != 0 ] || [ "$(grep -cE "^Creating OpenGL ?ES ?[23]\.0 graphics device" <<<"$output")" != 1 ]; then
    echo "FAIL screenshots: status $status, or the device not created once"; echo "$output"; failures=$((failures + 1))
else
    for shot in shot10 shot3; do
        if result=$(python3 "$WORK/png.py" "$WORK/$shot.png" 640 1136 2>&1); then
            echo "ok   screenshot $shot"
        else
            echo "FAIL screenshot $shot: $result"; failures=$((failures + 1))
        fi
    done
fi
# Both versions of the device's context; a 3.0 context the driver refuses ends the start-up.
declare -A api_output
expect_status "api 3" 0 "Creating OpenGL ES 3.0 graphics device" --api 3 --frames 3 --frame-time 0.02 "$WORK/good"
api_output[3]=$status_output
expect_status "api 2" 0 "Creating OpenGLES2.0 graphics device" --api 2 --frames 3 --frame-time 0.02 "$WORK/good"
api_output[2]=$status_output
# The game's shaders build with the device's programs under either API (the same runs): none falls
# back.
for api in 2 3; do
    output=${api_output[$api]}
    if grep -qF "Unsupported: 'Game/Tinted'" <<<"$output" || grep -qF "Unsupported: 'Hidden/InternalErrorShader'" <<<"$output"; then
        echo "FAIL shaders api $api: a shader is unsupported"; grep -F "Unsupported" <<<"$output"; failures=$((failures + 1))
    else
        echo "ok   shaders api $api"
    fi
done
MESA_GLES_VERSION_OVERRIDE=2.0 expect_status "api 3 refused" 1 "   gfx device intialization failed" \
    --api 3 --frames 3 --frame-time 0.02 "$WORK/good"
expect_status "bad api" 2 "vantu-player: --api needs an OpenGL ES version 2 or 3" --api 4 "$WORK/good"
expect_status "bad screenshot" 2 "vantu-player: --screenshot needs a frame and a file N:FILE.png" \
    --screenshot shot.png "$WORK/good"
# A picture that is not written fails the run, with its line on standard error.
screenshot_fails() {
    local name=$1 text=$2; shift 2
    local errors actual
    errors=$("$PLAYER" --frame-time 0.02 "$@" "$WORK/good" 2>&1 >/dev/null)
    actual=$?
    if [ "$actual" != 1 ] || ! grep -qF -- "$text" <<<"$errors"; then
        echo "FAIL $name: status $actual, standard error: $errors"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
screenshot_fails "screenshot unwritable" "vantu-player: screenshot /nonexistent/dir/x.png: the file could not be written" \
    --frames 5 --screenshot 3:/nonexistent/dir/x.png
screenshot_fails "screenshot beyond the run" "vantu-player: screenshot $WORK/late.png: frame 9 was never presented" \
    --frames 5 --screenshot "9:$WORK/late.png"
# Without a display the window's error is the one line: nothing is said of its sound first.
output=$(env -u DISPLAY -u SDL_AUDIODRIVER "$PLAYER" --window --frames 1 "$WORK/good" 2>&1)
status=$?
if [ "$status" != 1 ] || [ "$output" != 'vantu-player: --window: cannot open the X display ""' ]; then
    echo "FAIL no display: status $status"; echo "$output"; failures=$((failures + 1))
else
    echo "ok   no display"
fi
for option in --screenshot --api --window; do
    grep -qF -- "$option" <<<"$help" || { echo "FAIL help: no $option"; failures=$((failures + 1)); }
done

# A real window under a virtual X server: frames are presented to it and a screenshot is written.
if ! command -v xvfb-run >/dev/null; then
    echo "skip window: xvfb-run is not installed (scripts/install-deps installs xvfb)"
else
    rm -f "$WORK/window.png"
    output=$(xvfb-run -a -s "-screen 0 1280x1280x24" "$PLAYER" --window --frames 6 --frame-time 0.02 \
        --screenshot "5:$WORK/window.png" "$WORK/good" 2>&1)
    status=$?
    if grep -qE "xvfb-run: error|Xvfb failed" <<<"$output"; then
        echo "skip window: the virtual X server did not start: $(head -c 200 <<<"$output")"
    elif [ "$status" != 0 ] || ! grep -qF "An X11 window of 640x1136 shows the presented frames" <<<"$output" ||
        ! python3 "$WORK/png.py" "$WORK/window.png" 640 1136; then
        echo "FAIL window: status $status"; echo "$output"; failures=$((failures + 1))
    else
        echo "ok   window"
    fi
fi

echo "$failures failed"
[ "$failures" = 0 ]
