#!/usr/bin/env bash
# The characters and the cards from the map in the real player, on the OpenGL ES 2.0 device (how the
# two versions draw is the graphics device's suites' to check): the default content with a driver of
# the test's own (CharactersScenario, on a root object of its own) that gives the player two
# characters, upgrade items, coins, 2 keys and the first level done. Scripted taps: the start
# screen's play button opens the map; the map overlay's characters button opens the characters scene
# on top of the map and later its cards button the cards scene; the second group's tab scrolls the
# collection to that group; its first cell opens the upgrade screen; the upgrade button spends the
# items and plays the show through the milestone (the screen grown, then shrunk back, the
# character's preview in front of it); the upgrade screen and the collection are closed, and the
# map's camera draws again. On the cards screen two cards are turned with one key each: the first is
# the designated unique character, revealed with its card and preview (closed by a tap), the second
# another reward; the keys in the preferences go from 2 to 0, and the continue button, shown once
# the last reward has landed, leads back to the map.
# Usage: CharactersReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../../DefaultGame.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
export PYTHONPATH="$(cd "$HERE/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}
source "$HERE/../../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"
cp -r "$SOURCES"/. "$WORK/src/"
# The driver on a root object of its own; without the first-level hint, whose popup would hold
# the board's input.
python3 - "$WORK/src/mainData.json" <<'PY' || { echo "FAIL: content edit"; exit 1; }
import json, sys
from ScenarioContent import add_scenario_object
data = json.load(open(sys.argv[1]))
objects = data["objects"]
add_scenario_object(objects, "CharactersScenario", "Characters Scenario")
for o in objects:
    f = o["fields"]
    if o["class"] == "MonoBehaviour" and "firstLevelHint" in f:
        f["firstLevelHint"]["id"] = ""
json.dump(data, open(sys.argv[1], "w"), indent=1)
PY
# Every text the characters and the two scenes ask for is in both languages, and every character
# of the collection has a picture at each level of its table and a preview. The starter and the
# party slots offer characters of the collection, and the profile's catalogue names each of their
# items (an owned item it does not name is not stored).
python3 - "$WORK/src" <<'PY' || fail "texts and pictures of the characters"
import json, sys
src = sys.argv[1]
main = json.load(open(src + "/mainData.json"))["objects"]
shared = json.load(open(src + "/sharedassets0.assets.json"))["objects"]
levels = next(o for o in main if o["class"] == "BuildSettings")["fields"]["levels"]
scenes = [json.load(open(src + "/level%d.json" % (levels.index("Assets/%s.level" % n) - 1)))["objects"]
          for n in ("Characters", "Cards")]
languages = {o["fields"]["m_Name"]: {l.split(" = ")[0] for l in o["fields"]["m_Script"].split("\n") if " = " in l}
             for o in main if o["class"] == "TextAsset" and o["fields"]["m_Name"] in ("English", "French")}
keys = {"card.title", "card.title.new", "upgrade.levelup", "upgrade.powerup", "upgrade.ability", "cards.offer"}
problems = []
for o in shared:
    f = o["fields"]
    if o["class"] == "MonoBehaviour" and "levelTable" in f and f["levelTable"]:
        keys |= {f[k]["key"] for k in ("nameText", "descriptionText", "roleText")}
        for entry in f["levelTable"]:
            keys.add(entry["abilityText"]["key"])
            if entry["picture"]["m_PathID"] == 0:
                problems.append("%s has no picture at level %d" % (f["m_Name"], entry["threshold"]))
for objects in scenes:
    for o in objects:
        for k in ("nextLevelTextKey", "nextMilestoneTextKey"):
            if k in o["fields"]:
                keys.add(o["fields"][k])
for name, known in sorted(languages.items()):
    missing = sorted(k for k in keys if k and k not in known)
    if missing:
        problems.append("%s lacks %s" % (name, missing))
boot = next(o["fields"] for o in main if o["class"] == "MonoBehaviour" and "characterSlots" in o["fields"])
catalogue = next(o["fields"]["namedObjectCatalogue"] for o in main if "namedObjectCatalogue" in o["fields"])
shared_by = {o["pathID"]: o["fields"] for o in shared}
collection = {c["character"]["m_PathID"] for g in boot["characterGroups"] for c in g["cells"] if c["character"]["m_FileID"] == 1}
named = {e["target"]["m_PathID"] for g in catalogue for e in g["entries"] if e["target"]["m_FileID"] == 1}
offered = [boot["firstStarterReward"]] + [c for s in boot["characterSlots"] for c in s["characters"]]
for item in offered:
    target = shared_by.get(item["m_PathID"], {}).get("target", {}) if item["m_FileID"] == 1 else {}
    if target.get("m_PathID") not in collection:
        problems.append("the starter or a party slot offers %s, not a character of the collection" % item)
    if item["m_FileID"] != 1 or item["m_PathID"] not in named:
        problems.append("the profile's catalogue does not name the offered item %s" % item)
for pid in collection:
    if shared_by[pid]["prefab"]["m_PathID"] == 0:
        problems.append("%s has no preview" % shared_by[pid]["m_Name"])
if len(languages) != 2 or problems:
    print("\n".join(problems) or "no English or French texts")
    sys.exit(1)
PY
game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/game/Data/Managed"

# Taps in points (half the 640 x 1136 screen's pixels, y down): the start screen's play button
# (0, -200 in the interface's pixels from the centre, y up); the map overlay's characters
# button (0, -480) and cards button (220, -480);
# the first tab (-130, 400; the collection opens between its two groups, the
# second one nearest), the first group's first cell (-157, -10) once that group is centred, the upgrade button (0, -360), the upgrade screen's close button (250, 410),
# the collection's close button (260, 500); on the cards screen the first two cards (-200, 190)
# and (0, 190), the unique character's close button (230, 320) and continue (0, -480).
tap() {
    echo "$1 touch began 0 $2 $3"; echo "$(($1 + 2)) touch ended 0 $2 $3"
}
{
    tap 20 160 384; tap 80 160 524; tap 150 95 84; tap 220 81 289; tap 270 160 464; tap 610 285 79; tap 650 290 34
    tap 718 270 524; tap 780 60 189; tap 900 275 124; tap 960 160 189; tap 1090 160 524
} >"$WORK/play.input"

api=2
out="$WORK/api$api"
mkdir -p "$out"
log="$out/player.log"
VANTU_USER_ROOT="$out/user" MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 400 "$PLAYER" --api $api --frames 1140 \
    --frame-time 0.02 --input "$WORK/play.input" --screenshot "130:$out/collection.png" \
    --screenshot "330:$out/grow.png" --screenshot "560:$out/shrunk.png" --screenshot "585:$out/bob.png" \
    --screenshot "700:$out/map.png" \
    --screenshot "870:$out/unique.png" "$WORK/game" >"$log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception([^&]|$)|Native Crash" "$log"; then
    fail "api $api: status $status or an error"; tail -40 "$log"
else
    grep -o "CharactersScenario: .*" "$log" | sed 's/CharactersScenario: //' >"$out/states.txt"
    problems=$(python3 - "$out" <<'PY'
import re, sys
from PngPixels import pixels
out = sys.argv[1]
lines = [l.strip() for l in open(out + "/states.txt")]
log = open(out + "/player.log").read()
problems = []
rows = []
for l in lines:
    m = re.match(r"frame (\d+) scene (\S+) keys (-?\d+) stored (-?\d+) coins (-?\d+) items (-?\d+)/(-?\d+) owned (.*?) "
                 r"map camera (\w+) (.*) popup (\w+)$", l)
    if m:
        rows.append({"frame": int(m.group(1)), "scene": m.group(2), "keys": int(m.group(3)), "stored": int(m.group(4)),
                     "coins": int(m.group(5)), "items": (int(m.group(6)), int(m.group(7))), "owned": m.group(8),
                     "camera": m.group(9), "shown": m.group(10), "popup": m.group(11) == "True"})
if not any(l.startswith("primed with 2 characters") for l in lines):
    problems.append("the driver did not give the player its characters")
def at(frame):
    best = None
    for r in rows:
        if r["frame"] <= frame:
            best = r
    return best
order = re.findall(r"Level loaded: (\w+)", log)
if [s for s in order if s in ("Map", "Cards")][:3] != ["Map", "Cards", "Map"] or \
        "Show screen Collection (CollectionScreen)" not in log:
    problems.append("the scenes in the order %s, the collection shown on the map" % order)
# Back from the cards, which select no level, the map's start line names the level selected
# last: none (-1), as the map itself cleared it on the first visit.
shows = re.findall(r"^Map shows level (-?\d+)$", log, re.M)
if shows[:2] != ["1", "-1"]:
    problems.append("the map shows the levels %s, not level 1 before the cards and none selected after them" % shows)
shown = at(140)
if shown is None or "collection" not in shown["shown"] or shown["camera"] != "off":
    problems.append("the collection shows with the map's camera off: %s" % shown)
tab = at(215)
if tab is None or "collection Ember" not in tab["shown"]:
    problems.append("the first tab selects its group: %s" % tab)
opened = at(265)
if opened is None or "upgrade True" not in opened["shown"]:
    problems.append("the cell opens the upgrade screen: %s" % opened)
before = at(265)
after = at(600)
if before is None or after is None or "Emberling=5" not in after["owned"] or "Emberling=4" not in before["owned"] or \
        after["items"] != (before["items"][0] - 6, before["items"][1] - 4):
    problems.append("the upgrade spends 6 and 4 items for level 5: %s, %s" % (before, after))
back = at(645)
if back is None or "collection Ember upgrade False" not in back["shown"] or back["camera"] != "off":
    problems.append("the upgrade screen closes alone, the collection stays: %s" % back)
closed = at(700)
if closed is None or closed["camera"] != "on" or closed["shown"] != "no collection":
    problems.append("closing the collection draws the map again: %s" % closed)
cards = [r for r in rows if r["scene"] == "Cards"]
if not cards or cards[0]["keys"] != 2 or cards[0]["stored"] != 2:
    problems.append("the cards screen starts with 2 keys: %s" % cards[:1])
else:
    first = next((r for r in cards if r["keys"] == 1), None)
    unique = next((r for r in cards if "Surgeback=1" in r["owned"]), None)
    if first is None or first["frame"] < 780:
        problems.append("the first card takes a key: %s" % first)
    stored = [r["stored"] for r in cards]
    stored = [v for i, v in enumerate(stored) if i == 0 or stored[i - 1] != v]
    if stored != [2, 1, 0]:
        problems.append("the keys in the preferences go 2, 1, 0: %s" % stored)
    if unique is None or not any(r["popup"] for r in cards if r["frame"] < 900):
        problems.append("the first card is the unique character, shown with its card: %s" % unique)
    last = next((r for r in cards if r["keys"] == 0), None)
    if last is None or last["frame"] < 960:
        problems.append("the second card takes the last key: %s" % last)
    end = cards[-1]
    granted = (end["coins"] > cards[0]["coins"] or end["items"][0] > cards[0]["items"][0] or
               end["items"][1] > cards[0]["items"][1])
    if not granted:
        problems.append("the second card's reward is granted: %s, %s" % (cards[0], end))
if not rows or rows[-1]["scene"] != "Map":
    problems.append("continue leads back to the map: %s" % (rows[-1] if rows else None))

def load(name):
    w, h, px = pixels(out + "/" + name + ".png")
    return lambda x, y: tuple(px[y][x * 4:x * 4 + 3])
def near(c, want, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(c, want))
collection = load("collection")
# The tabs at (190, 168) and (450, 168): the first group's red and the second's blue. The
# collection opens at the group of the player's first character, its tab's marker lit at
# (190, 217): the starter (owned) in its colour, the group's second character (locked) black,
# inside their bodies.
for point, want in (((190, 168), "red"), ((450, 168), "blue")):
    c = collection(*point)
    if (want == "red" and not (c[0] > c[2] + 40)) or (want == "blue" and not (c[2] > c[0] + 40)):
        problems.append("the %s tab at %s is %s" % (want, point, c))
if not near(collection(190, 217), (255, 255, 255), 40):
    problems.append("the first group's tab marker at (190, 217) is %s, not lit" % (collection(190, 217),))
owned, locked = collection(162, 623), collection(478, 623)
if not near(owned, (240, 90, 50), 40):
    problems.append("the owned character's picture at (162, 623) is %s" % (owned,))
if not near(locked, (0, 0, 0), 12):
    problems.append("the locked character's picture at (478, 623) is %s, not black" % (locked,))
grow, shrunk = load("grow"), load("shrunk")
# Grown by 1.4 the upgrade screen's frame covers the screen's edge; shrunk back it leaves the
# darkened collection there.
if near(grow(8, 568), shrunk(8, 568), 10):
    problems.append("the grown screen at the edge %s is the shrunk one's %s" % (grow(8, 568), shrunk(8, 568)))
# Shrunk back, the milestones of levels 1 and 5 show their pictures lit, that of level 10 black.
for point, want in (((100, 565), (240, 90, 50)), ((247, 565), (240, 90, 50)), ((393, 565), (0, 0, 0))):
    if not near(shrunk(*point), want, 40):
        problems.append("the milestone picture at %s is %s, not %s" % (point, shrunk(*point), want))
# The characters' previews, in front of their screens: the upgraded character's body on the upgrade
# screen, the unique character's on its card; hidden while the upgrade screen is grown. Half a
# second apart the preview is at the two ends of its bob: its head's top stands above (320, 296)
# on one of them only. Upgraded to level 5, the preview shows that level's picture, its crown at
# (320, 293).
for name, point, want in (("shrunk", (320, 420), (240, 90, 50)), ("shrunk", (320, 293), (255, 210, 40)),
                          ("unique", (320, 560), (40, 90, 200))):
    if not near(load(name)(*point), want, 40):
        problems.append("the preview on %s at %s is %s, not %s" % (name, point, load(name)(*point), want))
if near(grow(320, 338), (240, 90, 50), 40):
    problems.append("the preview shows on the grown screen: %s" % (grow(320, 338),))
heads = [near(load(name)(320, 296), (240, 90, 50), 40) for name in ("shrunk", "bob")]
if heads.count(True) != 1:
    problems.append("the preview does not bob: its head at (320, 296) is %s, then %s" %
                    (load("shrunk")(320, 296), load("bob")(320, 296)))
# The map's sky and its first page at the screen's middle.
shown_map = load("map")
for point, want in (((40, 40), (140, 204, 242)), ((320, 650), (77, 179, 77))):
    if not near(shown_map(*point), want, 24):
        problems.append("the map at %s is %s, not %s" % (point, shown_map(*point), want))
print("\n".join(problems))
PY
)
    [ -z "$problems" ] || { fail "api $api: $problems"; cat "$out/states.txt" | head -80; }
    [ $failures = 0 ] && echo "ok   api $api: the collection, a tab, the upgrade and its show, the map again, two cards, continue"
fi
echo "$failures failed"
[ "$failures" = 0 ]
