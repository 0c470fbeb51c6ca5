#!/usr/bin/env bash
# The player (sanitizer build) on damaged and hostile bundles, made by the content tool from
# edited sources and by byte edits of what it built: each case ends with its expected status
# and error line, never a signal, a sanitizer report or a hang.
# Usage: DamagedBundleTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../../DefaultGame.sh"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
HERE=$(cd "$(dirname "$0")" && pwd)
EDIT="python3 $HERE/serialized_file_edit.py"
rm -rf "$WORK" && mkdir -p "$WORK"
# The player keeps its preferences in the test's folder, not in the home folder, where other
# runs would leave theirs.
export VANTU_USER_ROOT="$WORK/user"
failures=0

fail() {
    echo "FAIL $1: $2"; [ -n "${3:-}" ] && echo "$3"; failures=$((failures + 1))
}

# expect NAME STATUS TEXT... : runs the player on $WORK/NAME and checks status and output.
expect() {
    local name=$1 status=$2; shift 2
    local output actual
    output=$(timeout 120 "$PLAYER" --frames "${FRAMES:-5}" --frame-time 0.02 "$WORK/$name" 2>&1)
    actual=$?
    if [ "$actual" = 124 ]; then fail "$name" "hangs" "$output"; return; fi
    if [ "$actual" != "$status" ]; then fail "$name" "status $actual, expected $status" "$output"; return; fi
    if grep -qE "Sanitizer|runtime error" <<<"$output"; then fail "$name" "sanitizer report" "$output"; return; fi
    for text in "$@"; do
        grep -qF -- "$text" <<<"$output" || { fail "$name" "no line \"$text\"" "$output"; return; }
    done
    echo "ok   $name"
}

# build SOURCES NAME: a bundle $WORK/NAME from the sources, with the managed assemblies.
build() {
    game_data "$TOOL" "$1" "$MANAGED" "$WORK/$2/Data" "$WORK/tool.log" ||
        { echo "FAIL: content tool on $1"; cat "$WORK/tool.log"; exit 1; }
    cp -r "$MANAGED" "$WORK/$2/Data/Managed"
}

# variant SOURCES NAME: the same from sources edited from the default ones: only the files whose
# sources changed are built again, into a copy of the base bundle.
variant() {
    content_variant "$TOOL" "$MANAGED" "$SOURCES" "$WORK/base/Data" "$1" "$WORK/$2/Data" ||
        { echo "FAIL: content tool on $1"; cat "$WORK/$2/Data.log"; exit 1; }
}

# sources NAME PYTHON: a copy of the default sources, edited by the Python statements (d is the
# parsed file, f its name, obj(pathID) an object's fields); a file they leave as it was keeps its
# text.
sources() {
    local name=$1 code=$2
    rm -rf "$WORK/$name-src" && cp -r "$SOURCES" "$WORK/$name-src"
    python3 - "$WORK/$name-src" "$code" <<'PY' || { echo "FAIL: editing sources for $name"; exit 1; }
import json, os, sys
folder, code = sys.argv[1], sys.argv[2]
for f in sorted(os.listdir(folder)):
    if not f.endswith(".json"):
        continue  # the images and shader texts that sources name
    path = os.path.join(folder, f)
    d = json.load(open(path))
    before = json.dumps(d)
    def obj(path_id):
        return next(o for o in d["objects"] if o["pathID"] == path_id).setdefault("fields", {})
    exec(code)
    if json.dumps(d) != before:
        json.dump(d, open(path, "w"), indent=1)
PY
}

build "$SOURCES" base
copy() { rm -rf "$WORK/$1" && cp -r "$WORK/base" "$WORK/$1"; }
FIRST_LEVEL="   the first level could not be loaded"
SCRIPT_STARTED="FrameCounter: Hello from the board"

# An object of a class the build does not have (the board's script component).
copy unknown-class
$EDIT "$WORK/unknown-class/Data/mainData" set-class 28 5000
expect unknown-class 0 "holds an object (path ID 28) of class ID 5000, which this build cannot produce"
# The table's 16-bit class ID is unsigned: a large one is named as stored, not as a negative.
copy unknown-large-class
$EDIT "$WORK/unknown-large-class/Data/mainData" set-class 28 40000
expect unknown-large-class 0 "holds an object (path ID 28) of class ID 40000, which this build cannot produce"

# Shared assets cut short, cut at every header field, with a format version it cannot read,
# or unreadable: the first level fails.
copy truncated-shared
shared="$WORK/truncated-shared/Data/sharedassets0.assets"
truncate -s $(($(stat -c %s "$shared") / 2)) "$shared"
expect truncated-shared 1 "sharedassets0.assets' could not be opened: it is truncated, damaged or not a serialized file." \
    "The shared assets 'sharedassets0.assets' of the level 'mainData' could not be loaded." "$FIRST_LEVEL"
for size in 0 3 4 8 12 16 19 20 24; do
    copy shared-cut-$size
    truncate -s $size "$WORK/shared-cut-$size/Data/sharedassets0.assets"
    expect shared-cut-$size 1 "The shared assets 'sharedassets0.assets' of the level 'mainData' could not be loaded." \
        "$FIRST_LEVEL"
done
copy shared-version
$EDIT "$WORK/shared-version/Data/sharedassets0.assets" set-version 1
expect shared-version 1 "sharedassets0.assets' could not be opened" "$FIRST_LEVEL"
if [ "$(id -u)" != 0 ]; then
    copy shared-unreadable
    chmod 000 "$WORK/shared-unreadable/Data/sharedassets0.assets"
    expect shared-unreadable 1 "Could not open file" "$FIRST_LEVEL"
    chmod 600 "$WORK/shared-unreadable/Data/sharedassets0.assets"
fi

# The main data file cut at every header field: the settings cannot be read.
for size in 0 4 8 12 16 20 40; do
    copy main-cut-$size
    truncate -s $size "$WORK/main-cut-$size/Data/mainData"
    expect main-cut-$size 1 "PlayerInitEngineNoGraphics settings: " "   engine intialization failed"
done

# A damaged built-in resources file is reported at start-up; the game runs without it.
copy truncated-resources
truncate -s 30 "$WORK/truncated-resources/Data/vantu default resources"
expect truncated-resources 0 "vantu default resources' could not be opened"

# A level path ID that leaves no room for instance IDs (the last object's, whichever the default
# content holds last): the level fails, as the content tool refuses to write it.
copy huge-pathid
last=$(python3 -c 'import json, sys; print(max(o["pathID"] for o in json.load(open(sys.argv[1]))["objects"]))' \
    "$SOURCES/mainData.json")
$EDIT "$WORK/huge-pathid/Data/mainData" set-pathid "$last" 2147483647
expect huge-pathid 1 "its path IDs leave no room for instance IDs" "The level 'mainData' could not be loaded." \
    "$FIRST_LEVEL"

# Child lists that loop, which the content tool refuses: a placeholder reference is built and
# then pointed at the transform itself, or at the root from under its child. Repaired on load;
# the board's script still starts.
hierarchy() {
    local name=$1 code=$2 old=$3 new=$4
    sources "$name" "$code"
    variant "$WORK/$name-src" "$name"
    $EDIT "$WORK/$name/Data/mainData" replace-ref "$old" "$new"
}
hierarchy self-child 'if f == "mainData.json": obj(23)["m_Children"].append({"m_FileID": 0, "m_PathID": 900023})' 900023 23
expect self-child 0 "CheckConsistency: Transform child is the transform itself or one of its parents" "$SCRIPT_STARTED"
# The board has no child of its own in the scene: the camera's transform (21) becomes one.
ADOPT='obj(21)["m_Father"] = {"m_FileID": 0, "m_PathID": 23}; obj(23)["m_Children"] = [{"m_FileID": 0, "m_PathID": 21}]'
hierarchy root-under-child 'if f == "mainData.json": '"$ADOPT"'; obj(21)["m_Children"] = [{"m_FileID": 0, "m_PathID": 900023}]' 900023 23
expect root-under-child 0 "CheckConsistency: Transform child is the transform itself or one of its parents" "$SCRIPT_STARTED"
# The board's parent is its own child: the loop is cut and the board's script starts.
hierarchy parent-cycle 'if f == "mainData.json": '"$ADOPT"'; obj(23)["m_Father"] = {"m_FileID": 0, "m_PathID": 900021}' 900021 21
expect parent-cycle 0 "CheckConsistency: Transform parents form a cycle; the transform becomes a root" "$SCRIPT_STARTED"

# A second MonoManager, in the shared assets: refused; start-up does not hang in a reload.
sources two-monomanagers 'if f == "sharedassets0.assets.json": d["objects"].append({"pathID": 2, "class": "MonoManager"})'
variant "$WORK/two-monomanagers-src" two-monomanagers
expect two-monomanagers 0 "Multiple managers are loaded of type: MonoManager" "$SCRIPT_STARTED"

echo "$failures failed"
[ "$failures" = 0 ]
