#!/usr/bin/env bash
# The default game plays a sound: its screenshot run writes the mix beside its picture, and the
# record holds a tone, not silence.
# DefaultGameSound.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_DIR WORK
set -euo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
player="$1" tool="$2" sources="$3" managed="$4" work="$5"
rm -rf "$work"
mkdir -p "$work/Game"
# The player keeps its preferences in the test's folder, not in the home folder, where other
# runs would leave theirs.
export VANTU_USER_ROOT="$work/user"
# Played at once: the fresh launch does not go to the start screen.
mkdir -p "$work/sources" && cp -r "$sources"/. "$work/sources/" &&
    sed -i 's/"startScene": "Start"/"startScene": ""/' "$work/sources/mainData.json" && sources="$work/sources"
game_data "$tool" "$sources" "$managed" "$work/Game/Data" "$work/build.log" ||
    { echo "FAIL the content did not build"; cat "$work/build.log"; exit 1; }
cp -r "$managed" "$work/Game/Data/Managed"
SDL_AUDIODRIVER=dummy "$player" --frames 30 --frame-time 0.02 --screenshot "30:$work/shot.png" "$work/Game" \
    > "$work/run.log" 2>&1 || { echo "FAIL the player failed"; tail -20 "$work/run.log"; exit 1; }
python3 - "$work/shot.wav" <<'PY'
import struct, sys, wave
with wave.open(sys.argv[1]) as w:
    assert w.getnchannels() == 2 and w.getsampwidth() == 2, "not 16-bit stereo"
    frames = w.readframes(w.getnframes())
    rate = w.getframerate()
samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
seconds = len(samples) / 2 / rate
peak = max(abs(s) for s in samples) / 32768.0
left = samples[0::2]
crossings = sum(1 for a, b in zip(left, left[1:]) if a < 0 <= b)
print("record: %.2f s, peak %.3f, %d rising crossings" % (seconds, peak, crossings))
# 30 frames of 0.02 s; the game's chime is a 440 Hz tone at half amplitude, looping.
assert abs(seconds - 0.6) < 0.05, "wrong length"
assert 0.45 < peak < 0.55, "silent or wrong level"
assert abs(crossings / seconds - 440) < 20, "not the chime's frequency"
PY
echo "ok   the default game's sound is recorded"

# The record's file was not named by the user: a second run replaces it and says so, and a
# picture that has its name is never replaced by it.
SDL_AUDIODRIVER=dummy "$player" --frames 10 --frame-time 0.02 --screenshot "10:$work/shot.png" "$work/Game" \
    > "$work/again.log" 2>&1 || { echo "FAIL the second run failed"; tail -20 "$work/again.log"; exit 1; }
grep -qF "vantu-player: the sound record replaces the existing file $work/shot.wav" "$work/again.log" ||
    { echo "FAIL the replaced record was not reported"; tail -20 "$work/again.log"; exit 1; }
SDL_AUDIODRIVER=dummy "$player" --frames 10 --frame-time 0.02 --screenshot "5:$work/two.png" \
    --screenshot "10:$work/two.wav" "$work/Game" > "$work/named.log" 2>&1 ||
    { echo "FAIL the run with a picture named like the record failed"; tail -20 "$work/named.log"; exit 1; }
grep -qF "vantu-player: no sound record: $work/two.wav is one of the screenshots" "$work/named.log" &&
    [ "$(head -c 4 "$work/two.wav" | od -An -tx1 | tr -d ' ')" = 89504e47 ] ||
    { echo "FAIL the picture named like the record was not kept"; tail -20 "$work/named.log"; exit 1; }
echo "ok   the record replaces only a file of its own name, and says so"
