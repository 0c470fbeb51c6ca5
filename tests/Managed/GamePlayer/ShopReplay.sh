#!/usr/bin/env bash
# The shops from the map in the real player, each run on one device version (the level and the
# scenes runs on OpenGL ES 3.0, the others on 2.0; how the two versions draw is the graphics
# device's suites' to check): the default game, whose refill and coin shop scenes ("Refill",
# "CoinShop") the bootstrap names, with a scenario on the bootstrap's object that sets the capped
# balance to 5 of 20, makes the first level cost 10, marks the map's introduction seen and loads the
# map, whose overlay holds the capped-balance counter and the coin counter, and the services' store
# client on a store the test serves on loopback. A tap on the balance counter opens the refill
# popup, whose bar shows a quarter; a tap on its refill button buys the refill, the shown balance
# counts up to 20 and fills the bar, and the popup, opened by the player, stays. In a second run a
# tap on the map's first level node, with the balance short, opens the popup; the refill closes it
# 0.5 s after counting, and a second tap on the node starts the level. In a third, a tap on the coin
# counter opens the coin shop; a tap on its first pack buys the config's first pack (100 coins) and
# the counter counts up to it. In a fourth, the refill popup's capacity offer bought for coins
# shows the new balance and maximum in the popup's label and bar at once.
# Usage: ShopReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../../DefaultGame.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
export PYTHONPATH="$(cd "$HERE/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"

source "$HERE/../../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"
cp -r "$SOURCES"/. "$WORK/src/"
# The scenario joins the bootstrap's object (which every scene load keeps); the first-level hint
# is left out, so that nothing stands over the map, and so is the start screen, which would load
# the map again over the scenario's.
python3 - "$WORK/src/mainData.json" <<'PY' || { echo "FAIL: content edit"; exit 1; }
import json, sys
path = sys.argv[1]
data = json.load(open(path))
objects = data["objects"]
scripts = {o["pathID"]: o["fields"]["m_ClassName"] for o in objects if o["class"] == "MonoScript"}
boot = next(o for o in objects if o["class"] == "MonoBehaviour" and
            scripts.get(o["fields"]["m_Script"]["m_PathID"]) == "AppBootstrap")
host = boot["fields"]["m_GameObject"]["m_PathID"]
script_id = max(o["pathID"] for o in objects) + 1
objects.append({"pathID": script_id, "class": "MonoScript", "fields": {
    "m_Name": "ShopScenario", "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": "ShopScenario",
    "m_Namespace": "Game", "m_AssemblyName": "Game.dll", "m_IsEditorScript": False}})
objects.append({"pathID": script_id + 1, "class": "MonoBehaviour", "fields": {
    "m_GameObject": {"m_FileID": 0, "m_PathID": host}, "m_Enabled": 1,
    "m_Script": {"m_FileID": 0, "m_PathID": script_id}, "m_Name": ""}})
for o in objects:
    if o["class"] == "MonoManager":
        o["fields"]["m_Scripts"].insert(0, {"m_FileID": 0, "m_PathID": script_id})
    if o["pathID"] == host:
        o["fields"]["m_Component"].append({"first": 114, "second": {"m_FileID": 0, "m_PathID": script_id + 1}})
    if o["class"] == "MonoBehaviour" and "firstLevelHint" in o["fields"]:
        o["fields"]["firstLevelHint"]["id"] = ""
    if o["class"] == "MonoBehaviour" and "startScene" in o["fields"]:
        o["fields"]["startScene"] = ""
json.dump(data, open(path, "w"), indent=1)
PY
rm -rf "$WORK/game/Data"
game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/game/Data/Managed"

# The store: every product asked for costs 0,99 EUR, and every purchase completes.
cat >"$WORK/store.py" <<'PY'
import json, sys
from http.server import BaseHTTPRequestHandler, HTTPServer
from urllib.parse import urlparse, parse_qs
class Store(BaseHTTPRequestHandler):
    def answer(self, body):
        data = json.dumps(body).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def do_GET(self):
        ids = parse_qs(urlparse(self.path).query).get("ids", [""])[0].split(",")
        self.answer({"products": [{"id": i, "price": "0.99", "currency": "EUR", "priceText": "0,99 EUR"} for i in ids if i]})
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        print("purchase " + self.path, flush=True)
        self.answer({"outcome": "completed"} if self.path == "/purchase" else {"restored": []})
    def log_message(self, *args):
        pass
server = HTTPServer(("127.0.0.1", 0), Store)
open(sys.argv[1], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$WORK/store.py" "$WORK/port" >"$WORK/store.log" 2>&1 &
STORE=$!
trap 'kill $STORE 2>/dev/null' EXIT
for i in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.1; done
export VANTU_STORE_URL="http://127.0.0.1:$(cat "$WORK/port")"

# Points are half the screen's pixels (640 x 1136), from the top: the overlay's balance counter
# (0, 510) is point (160, 29), its coin counter (-190, 510) point (65, 29), the map's first level
# node point (160, 207), the refill popup's refill button (0, -110) point (160, 339) and the coin shop's first
# pack button (-130, 50) point (95, 259).
# The map loads once the board's start-up lock is gone, at frame 31.
# The counter run: a tap on the balance counter, then one on the refill button.
cat >"$WORK/counter.txt" <<'IN'
60 touch began 0 160 29
62 touch ended 0 160 29
100 touch began 0 160 339
102 touch ended 0 160 339
IN
# The level run: a tap on the first level with too little balance, one on the refill button, and
# at frame 150, after the popup has closed itself, a second tap on the level.
cat >"$WORK/level.txt" <<'IN'
60 touch began 0 160 207
62 touch ended 0 160 207
100 touch began 0 160 339
102 touch ended 0 160 339
190 touch began 0 160 207
192 touch ended 0 160 207
IN
# The capacity run: a tap on the balance counter, then one on the popup's capacity offer (its
# button (0, -280) is point (160, 423)).
cat >"$WORK/capacity.txt" <<'IN'
60 touch began 0 160 29
62 touch ended 0 160 29
100 touch began 0 160 423
102 touch ended 0 160 423
IN
# The coin run: a tap on the coin counter, then one on the shop's first pack.
cat >"$WORK/coins.txt" <<'IN'
60 touch began 0 65 29
62 touch ended 0 65 29
100 touch began 0 95 259
102 touch ended 0 95 259
IN
failed=0
for run in counter level coins capacity; do
    [ $run = level ] && api=3 || api=2
    out="$WORK/api$api/$run"
    mkdir -p "$out"
    rm -rf "$VANTU_USER_ROOT"
    MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 280 --frame-time 0.02 \
        --input "$WORK/$run.txt" --screenshot "90:$out/quarter.png" --screenshot "275:$out/full.png" \
        "$WORK/game" >"$out/player.log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$out/player.log" ||
        ! grep -q "ShopScenario: the overlay's counters on the map: balance, coins (the reward target), refill scene Refill, coin shop scene CoinShop" "$out/player.log" ||
        ! grep -q "ShopScenario: a level costs 10" "$out/player.log"; then
        echo "FAIL (api $api, $run run): status $status, a sanitizer report or no scenario"; tail -30 "$out/player.log"
        failed=1
        continue
    fi
    grep -o "ShopScenario: frame .*" "$out/player.log" | sed 's/ShopScenario: //' >"$out/messages.txt"
    grep -o "ShopScenario: coin frame .*" "$out/player.log" | sed 's/ShopScenario: coin //' >"$out/coins.txt"
    if [ $run = capacity ]; then
        # The offer's 5 lives for 30 coins: the maximum rises to 25 and the balance fills; the
        # popup shows it at once, its label and its bar, without a count.
        python3 - "$out" <<'PY' || { echo "FAIL (api $api, capacity run)"; cat "$out/messages.txt"; failed=1; }
import re, sys
out = sys.argv[1]
lines = [l.strip() for l in open(out + "/messages.txt") if " balance " in l]
rows = [(int(m.group(1)), m.group(2)) for l in lines for m in [re.match(r"frame (\d+) (.*)", l)] if m]
problems = []
opened = next((f for f, s in rows if s.startswith("balance 5 of 20 started 0 popup shows 5 fill 0.25 closed False says Lives: 5/20")), None)
bought = next((f for f, s in rows if s.startswith("balance 25 of 25 ")), None)
shown = next((f for f, s in rows if s == "balance 25 of 25 started 0 popup shows 25 fill 1.00 closed False says Lives: 25/25"), None)
if opened is None or not 60 <= opened < 90:
    problems.append("the tap opens the popup at 5 of 20: %s" % opened)
if bought is None or shown is None or shown != bought:
    problems.append("the popup shows the new balance when it is bought: bought %s, shown %s" % (bought, shown))
if any(not s.endswith("Lives: 25/25") for f, s in rows if bought is not None and f > bought):
    problems.append("the popup keeps showing the new balance")
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
        continue
    fi
    if [ $run = coins ]; then
        python3 - "$out" <<'PY' || { echo "FAIL (api $api, coin run)"; cat "$out/coins.txt"; failed=1; }
import re, sys
out = sys.argv[1]
lines = [l.strip() for l in open(out + "/coins.txt")]
rows = [(int(m.group(1)), int(m.group(2)), int(m.group(3)), m.group(4)) for l in lines
        for m in [re.match(r"frame (\d+) coins (-?\d+) shows (-?\d+) (shop closed \w+|no shop)", l)] if m]
problems = []
start = next((r for r in rows if r[2] >= 0), None)
opened = next((r for r in rows if r[3] == "shop closed False"), None)
if start is None or opened is None or not 60 <= opened[0] < 90 or opened[1] != start[1]:
    problems.append("the tap on the coin counter opens the shop: %s, %s" % (start, opened))
else:
    bought = [r for r in rows if r[1] == start[1] + 100]
    shown = [r[2] for r in bought]
    if not bought or bought[0][0] < 102:
        problems.append("the pack's 100 coins are credited after the tap on its button: %s" % bought[:2])
    elif shown[-1] != start[1] + 100 or len(set(s for s in shown if start[1] < s < start[1] + 100)) < 3:
        problems.append("the counter counts up to the new balance: %s" % shown)
    if any(r[3] != "shop closed False" for r in rows if r[0] > opened[0]):
        problems.append("the shop stays open")
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
        continue
    fi
    python3 - "$out" $run <<'PY' || { echo "FAIL (api $api, $run run)"; cat "$out/messages.txt"; failed=1; }
import re, sys
from PngPixels import pixels
out, run = sys.argv[1], sys.argv[2]
lines = [l.strip() for l in open(out + "/messages.txt") if " balance " in l]
problems = []
frame = lambda l: int(l.split()[1])
def first(pattern, after=0):
    for l in lines:
        m = re.match(r"frame (\d+) " + pattern, l)
        if m and int(m.group(1)) > after:
            return int(m.group(1))
    return None
opened = first(r"balance 5 of 20 started 0 popup shows 5 fill 0\.25 closed False")
counted = first(r"balance 20 of 20 started 0 popup shows 20 fill 1\.00 closed False")
if opened is None or not 60 <= opened < 90:
    problems.append("the tap opens the popup at a quarter: %s" % opened)
if counted is None or counted < 102:
    problems.append("the refill counts the shown balance up to 20: %s" % counted)
steps = [int(m.group(1)) for l in lines for m in [re.match(r"frame \d+ balance 20 of 20 started 0 popup shows (\d+)", l)] if m]
if steps[:3] != [5, 6, 7] and steps[:3] != [6, 7, 8]:
    problems.append("counted one unit a step: %s" % steps[:6])
if run == "counter":
    later = [l for l in lines if opened is not None and frame(l) > opened]
    if any("closed True" in l or "no popup" in l for l in later):
        problems.append("the popup opened by the player stays after the refill")
    if any("started 0" not in l for l in lines):
        problems.append("no level started")
else:
    # 0.5 s after the count, 25 frames of 0.02 s, the popup closes itself; the second tap on the
    # level pays its 10 and opens no popup.
    closed = first(r"balance 20 of 20 started 0 (popup shows 20 fill 1\.00 closed True|no popup)", counted or 0)
    if counted is None or closed is None or not 20 <= closed - counted <= 35:
        problems.append("the popup closes 0.5 s after counting: counted %s, closed %s" % (counted, closed))
    started = first(r"balance 10 of 20 started 1 (no popup|popup shows \d+ fill [0-9.]+ closed True)", 189)
    if started is None or started > 200:
        problems.append("the second tap starts the level: %s" % started)
    if any("closed False" in l for l in lines if closed is not None and frame(l) > closed):
        problems.append("no popup opens again after the refill")
    if any("started 1" in l for l in lines if frame(l) < 190):
        problems.append("the level started before the refill")

def load(name):
    w, h, rows = pixels(out + "/" + name + ".png")
    return lambda x, y: tuple(rows[y][4 * x:4 * x + 3])
# The bar runs from x 120 to 520 at y 528 of the picture; its lit parts show green through the
# blue control sprite, its unlit back does not.
lit = lambda at, x: at(x, 528)[1] > 45
quarter = load("quarter")
if not all(lit(quarter, x) for x in (125, 160, 200)) or any(lit(quarter, x) for x in (240, 320, 420, 510)):
    problems.append("a quarter of the bar: %s" % [quarter(x, 528) for x in (125, 160, 200, 240, 320, 420, 510)])
if run == "counter":
    full = load("full")
    if not all(lit(full, x) for x in (125, 220, 320, 420, 510)):
        problems.append("the full bar: %s" % [full(x, 528) for x in (125, 220, 320, 420, 510)])
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
done
# The other popup scenes of the content, opened on the map one after another and closed through
# their screens: the gift notice and the gift reward with the config's 100 coins (closing the
# reward flies its coins into the coin counter, which carries the reward target tag, and the first
# to land credits them: the cloud-save panel, logged out, opened while they fly, still offers the
# gift, and a connection asked for as it closes holds the input until the cloud answers that it
# has no save), the missing-items popup without a request (it closes itself) and the page reward's 50
# coins, taken through its visit button (they fly to the popup's target, the page opens and the
# popup closes itself); then the coin shop's purchase-limit message and the cloud-save panel's
# three questions with a date and two levels, from the message catalogue.
api=3
out="$WORK/api$api/scenes"
mkdir -p "$out"
rm -rf "$VANTU_USER_ROOT"
SHOP_SCENARIO_SCENES=1 MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 360 \
    --frame-time 0.02 "$WORK/game" >"$out/player.log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash|Exception" "$out/player.log"; then
    echo "FAIL (api $api, scenes run): status $status, an exception or a sanitizer report"; tail -30 "$out/player.log"
    failed=1
else
    for expected in "scene GiftNotice shows A gift for you | X | Connect your progress and get 100 coins! | Connect | Collect" \
        "scene GiftReward shows A gift for you | X | 100 coins for you! | Collect" \
        "scene CloudSave shows Cloud save | X | Not connected | Connect | Restore | Save | Connect your progress and get 100 coins! | Log in" \
        "connecting, input locked True" "after CloudSave input locked False" \
        "scene MissingItems is not up" \
        "scene PageReward shows Our page | X | Visit our page and get 50 coins | Visit" \
        "coin frame [0-9]* coins 200 shows 200 no shop" "scene PageReward is not up" \
        "scene Message shows Limit reached | You cannot buy more today. | OK | X" \
        "scene Message shows Replace the cloud save? | The cloud holds a save of 2026-01-02 03:04 at level 3. Replace it with this device's level 1? | No | Save | X" \
        "scene Message shows Restore? | Load the progress saved on 2026-01-02 03:04 at level 3? This device is at level 1. | No | Restore | X" \
        "scene Message shows A cloud save exists | A save of 2026-01-02 03:04 at level 3 is in the cloud. Load it instead of this device's level 1? | Keep this one | Restore | X"; do
        grep -q "ShopScenario: $expected\$" "$out/player.log" || { echo "FAIL (api $api, scenes run): no \"$expected\""; failed=1; }
    done
    grep -qxF "OpenURL: https://social.example.com/vantu.blocks" "$out/player.log" ||
        { echo "FAIL (api $api, scenes run): the page was not opened"; failed=1; }
    ! grep -q "No object carries the reward target tag" "$out/player.log" ||
        { echo "FAIL (api $api, scenes run): the gift found no reward target"; failed=1; }
fi
[ $failed = 0 ] && echo "all passed"
exit $failed
