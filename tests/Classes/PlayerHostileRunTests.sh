#!/usr/bin/env bash
# The player and the content tool in a hostile environment: the frames and steps the options
# give, a missing home, content text holding a NUL, a full disk under the screenshot and the
# sound record, assemblies swapped in the engine's place, clips the player could not decode.
# Usage: PlayerHostileRunTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
# Played at once: the fresh launch does not go to the start screen.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
export VANTU_USER_ROOT="$WORK/user"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}
sanitizer() {
    grep -qE "Sanitizer|runtime error" "$1"
}

build() {
    game_data "$TOOL" "$1" "$MANAGED" "$2" "$WORK/tool.log" ||
        { echo "FAIL: content tool on $1"; cat "$WORK/tool.log"; exit 1; }
    cp -r "$MANAGED" "$2/Managed"
}
build "$SOURCES" "$WORK/good/Data"

# Every frame the scripts see is one --frame-time step: the game's second of waiting ends in
# the frame whose clock reads 1 s exactly, the fifth at 0.25 s a frame (start-up's second
# frame once took 0.02 s whatever the option said).
"$PLAYER" --frames 8 --frame-time 0.25 "$WORK/good" >"$WORK/steps.log" 2>&1
status=$?
if [ $status != 0 ] || sanitizer "$WORK/steps.log" || ! grep -qF "FrameCounter: waited 1 s, at frame 5" "$WORK/steps.log"; then
    fail "frame steps: status $status"; grep -F "FrameCounter" "$WORK/steps.log"
else
    echo "ok   frame steps"
fi
# --help tells what --frames counts.
if ! "$PLAYER" --help | grep -qF "start-up runs two frames"; then
    fail "help: the start-up frames are not told"
else
    echo "ok   help on the start-up frames"
fi

# A home that does not exist is not made: the player runs without a user folder.
env -u VANTU_USER_ROOT HOME="$WORK/nohome/deeper" "$PLAYER" --frames 3 --frame-time 0.02 "$WORK/good" \
    >"$WORK/nohome.log" 2>&1
status=$?
if [ $status != 0 ] || sanitizer "$WORK/nohome.log" || [ -e "$WORK/nohome" ]; then
    fail "missing home: status $status, made: $(find "$WORK/nohome" 2>/dev/null | head -5)"; tail -20 "$WORK/nohome.log"
else
    echo "ok   missing home"
fi

# A level title from content holding a NUL is logged whole, the NUL written as it is, its line
# ended.
mkdir -p "$WORK/nul-src"
cp -r "$SOURCES"/. "$WORK/nul-src/"
python3 - "$WORK/nul-src/mainData.json" <<'PY'
import json, sys
path = sys.argv[1]
text = open(path).read()
assert '"title": "First Steps"' in text
open(path, "w").write(text.replace('"title": "First Steps"', '"title": "Before\\u0000After"'))
PY
# Only the changed main data is built again, into a copy of the good game's data.
content_variant "$TOOL" "$MANAGED" "$SOURCES" "$WORK/good/Data" "$WORK/nul-src" "$WORK/nul/Data" ||
    { echo "FAIL: content tool on $WORK/nul-src"; cat "$WORK/nul/Data.log"; exit 1; }
"$PLAYER" --frames 3 --frame-time 0.02 "$WORK/nul" >"$WORK/nul.log" 2>&1
status=$?
if [ $status != 0 ] || sanitizer "$WORK/nul.log" ||
    ! python3 -c 'import sys; sys.exit(b"Board: level \"Before\x00After\": 5 x 5, 25 blocks, 15 moves, 1 tiers" not in open(sys.argv[1], "rb").read().split(b"\n"))' "$WORK/nul.log"; then
    fail "NUL in a title: status $status"; grep -aF "Board: level" "$WORK/nul.log" | cat -A | head -5
else
    echo "ok   NUL in a title"
fi

# A full disk under the screenshot and its sound record: the run fails and no cut file stays.
# The file size limit stands in for the disk (a write beyond it fails as on a full one); the
# player's log goes through a pipe to a file written outside the limit, so the limit holds for
# the picture and the record only, however long the log.
full_disk() {
    local kilobytes=$1 name=$2
    rm -rf "$WORK/$name" && mkdir -p "$WORK/$name"
    (ulimit -f "$kilobytes"; trap '' XFSZ; exec "$PLAYER" --frames 24 --frame-time 0.02 \
        --screenshot "3:$WORK/$name/shot.png" "$WORK/good") 2>&1 | cat >"$WORK/$name.log"
}
full_disk 8 nospace
status=$?
if [ $status != 1 ] || sanitizer "$WORK/nospace.log" || [ -n "$(ls -A "$WORK/nospace")" ] ||
    ! grep -qF "screenshot $WORK/nospace/shot.png: the file could not be written" "$WORK/nospace.log"; then
    fail "full disk: status $status, left: $(ls -A "$WORK/nospace")"; tail -5 "$WORK/nospace.log"
else
    echo "ok   full disk"
fi
# Room for the picture only: the picture is whole, the record is not left cut (24 frames make a
# record larger than the default game's picture).
"$PLAYER" --frames 24 --frame-time 0.02 --screenshot "3:$WORK/sizes.png" "$WORK/good" >/dev/null 2>&1
picture=$(stat -c %s "$WORK/sizes.png") record=$(stat -c %s "$WORK/sizes.wav")
full_disk $(((picture + 1023) / 1024)) picturespace
status=$?
if [ "$record" -le $(((picture + 1023) / 1024 * 1024)) ]; then
    fail "picture only: the record ($record bytes) is no larger than the picture ($picture bytes)"
elif [ $status != 1 ] || sanitizer "$WORK/picturespace.log" || [ "$(ls -A "$WORK/picturespace")" != shot.png ] ||
    ! cmp -s "$WORK/sizes.png" "$WORK/picturespace/shot.png" ||
    ! grep -qF "sound record $WORK/picturespace/shot.wav: the file could not be written" "$WORK/picturespace.log"; then
    fail "picture only: status $status, left: $(ls -A "$WORK/picturespace")"; tail -5 "$WORK/picturespace.log"
else
    echo "ok   room for the picture only"
fi

# A picture asked for through a link replaces the file the link names; the link stays.
mkdir -p "$WORK/linked" && ln -sf "$WORK/linked/real.png" "$WORK/linked/shot.png"
"$PLAYER" --frames 5 --frame-time 0.02 --screenshot "3:$WORK/linked/shot.png" "$WORK/good" >"$WORK/linked.log" 2>&1
status=$?
if [ $status != 0 ] || [ ! -L "$WORK/linked/shot.png" ] || ! cmp -s "$WORK/sizes.png" "$WORK/linked/real.png"; then
    fail "picture through a link: status $status, left: $(ls -l "$WORK/linked")"
else
    echo "ok   picture through a link"
fi

# Assemblies swapped: the game's in the engine's place, the engine's in the game's. Start-up
# ends with a line naming the file, and the status says so.
for swap in "Game.dll VantuEngine.dll engine" "VantuEngine.dll Game.dll game"; do
    set -- $swap
    rm -rf "$WORK/swap-$3" && mkdir -p "$WORK/swap-$3" && cp -r "$WORK/good/Data" "$WORK/swap-$3/Data"
    cp "$WORK/good/Data/Managed/$1" "$WORK/swap-$3/Data/Managed/$2"
    "$PLAYER" --frames 3 --frame-time 0.02 "$WORK/swap-$3" >"$WORK/swap-$3.log" 2>&1
    status=$?
    if [ "$3" = engine ]; then
        want="The engine assembly Managed/VantuEngine.dll does not hold the engine's classes"
    else
        want="The script assembly Managed/Game.dll is the engine's assembly"
    fi
    if [ $status != 1 ] || sanitizer "$WORK/swap-$3.log" || ! grep -qF "$want" "$WORK/swap-$3.log" ||
        ! grep -qF "the script assemblies failed to load" "$WORK/swap-$3.log"; then
        fail "$1 as $2: status $status"; tail -20 "$WORK/swap-$3.log"
    else
        echo "ok   $1 as $2"
    fi
done

# Clips the player could not decode are refused by the content tool, naming the file: noise,
# a sound in a format the audio kit does not decode, nothing. A clip it decodes builds.
clip_source() {
    python3 - "$1" "$2" "$3" "${4:-0}" <<'PY'
import json, sys
data = open(sys.argv[2], "rb").read() if sys.argv[2] else b""
clip = {"pathID": 2, "class": "AudioClip",
        "fields": {"m_Name": "Clip", "m_Format": 0, "m_Type": int(sys.argv[3]), "m_3D": False,
                   "m_UseHardware": False, "m_Stream": int(sys.argv[4]), "m_AudioData": list(data)}}
json.dump({"objects": [clip]}, open(sys.argv[1], "w"))
PY
}
python3 -c "import random, sys; random.seed(3); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(65536)))" \
    >"$WORK/noise.bin"
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.2" -ar 22050 "$WORK/tone.flac"
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.2" -ar 22050 "$WORK/tone.wav"
for clip in "noise $WORK/noise.bin 0" "flac $WORK/tone.flac 0" "empty $WORK/empty.bin 20" "wav $WORK/tone.wav 20"; do
    set -- $clip
    : >"$WORK/empty.bin"
    rm -rf "$WORK/clip-$1" "$WORK/clip-$1-out" && mkdir -p "$WORK/clip-$1"
    clip_source "$WORK/clip-$1/sharedassets0.assets.json" "$2" "$3"
    output=$("$TOOL" build "$WORK/clip-$1" "$WORK/clip-$1-out" 2>&1)
    status=$?
    if [ "$1" = wav ]; then
        [ $status = 0 ] && echo "ok   clip $1 builds" || { fail "clip $1: status $status"; echo "$output"; }
    elif [ $status = 0 ] || ! grep -qF "sharedassets0.assets.json" <<<"$output" ||
        ! grep -qE "audio data" <<<"$output" || grep -qE "Sanitizer|runtime error" <<<"$output"; then
        fail "clip $1: status $status"; echo "$output"
    else
        echo "ok   clip $1 refused"
    fi
done

# A tracker module of 2 KB that plays for eight minutes would take 88 MB decoded on load: the
# tool refuses it so, naming the limit, and builds it kept compressed.
python3 - "$WORK/long.mod" <<'PY'
import sys
mod = bytearray(20 + 31 * 30 + 2 + 128 + 4 + 1024)
mod[20 + 23], mod[20 + 25], mod[20 + 29] = 16, 64, 16  # a 32-byte looping sample at full volume
at = 20 + 31 * 30
mod[at], mod[at + 1] = 60, 127  # sixty positions of pattern 0
mod[at + 130:at + 134] = b"M.K."
mod[at + 135], mod[at + 136] = 214, 0x10
mod += bytes([100] * 16 + [156] * 16)
open(sys.argv[1], "wb").write(mod)
PY
for stream in 0 1; do
    rm -rf "$WORK/clip-long" "$WORK/clip-long-out" && mkdir -p "$WORK/clip-long"
    clip_source "$WORK/clip-long/sharedassets0.assets.json" "$WORK/long.mod" 12 $stream
    output=$(timeout 60 "$TOOL" build "$WORK/clip-long" "$WORK/clip-long-out" 2>&1)
    status=$?
    if [ $stream = 1 ]; then
        [ $status = 0 ] && echo "ok   long module kept compressed builds" ||
            { fail "long module kept compressed: status $status"; echo "$output"; }
    elif [ $status = 0 ] || ! grep -qF "at most 64 MB" <<<"$output" || sanitizer <(echo "$output"); then
        fail "long module decoded on load: status $status"; echo "$output"
    else
        echo "ok   long module decoded on load refused"
    fi
done

echo "$failures failed"
[ "$failures" = 0 ]
