#!/usr/bin/env bash
# The refill popup in the real player on both device versions: the default game with a scenario
# that puts a capped-balance counter on the screen over a balance of 5 of 20, a refill popup scene
# ("Refill": the popup with its three-part bar and its refill button, shown by its starter) added
# to the content, and the services' store client on a store the test serves on loopback. A tap on
# the counter opens the popup, whose bar shows a quarter; a tap on its refill button buys the refill,
# the shown balance counts up to 20 and fills the bar, and the popup, opened by the player, stays.
# In a second run a tap on a level whose price is 10 opens the popup with the balance short; the
# refill closes it 0.5 s after counting, and a second tap on the level starts it. In a third, a tap
# on a coin counter opens a coin shop scene ("CoinShop", also added, with one pack slot); a tap on
# the slot's button buys the config's first pack (100 coins) and the counter counts up to it.
# Usage: ShopReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
#        WORK_FOLDER
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
export PYTHONPATH="$(cd "$HERE/../.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
export VANTU_USER_ROOT="$WORK/user"

source "$HERE/../UIToolkitPlayer/ScenarioGame.sh"
scenario_game ShopScenario

# The refill scene, on the scenario's layer, scaled to one unit a pixel: the popup at the centre,
# its bar 200 x 20 from x -100 at y 0, its refill button 48 x 48 at (0, -60).
python3 - "$WORK/src" <<'PY'
import json, sys
src = sys.argv[1]
ref = lambda i, f=0: {"m_FileID": f, "m_PathID": i}
ATLAS = ref(1237, 1)
objects, scripts, children = [], {}, {}
def scene(first_script):
    global objects, scripts, children, next_script
    objects, scripts, children, next_script = [], {}, {}, first_script
def script(name, assembly, namespace):
    global next_script
    if name not in scripts:
        scripts[name] = next_script
        next_script += 1
        objects.append({"pathID": scripts[name], "class": "MonoScript", "fields": {
            "m_Name": name, "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": name,
            "m_Namespace": namespace, "m_AssemblyName": assembly, "m_IsEditorScript": False}})
    return ref(scripts[name])
def game_object(go, name, parent, x, y, scale, components):
    objects.append({"pathID": go, "class": "GameObject", "fields": {
        "m_Component": [{"first": 4, "second": ref(go + 1)}] + [{"first": c[0], "second": ref(c[1])} for c in components],
        "m_Layer": 29, "m_Name": name, "m_Tag": 0, "m_IsActive": True}})
    objects.append({"pathID": go + 1, "class": "Transform", "fields": {
        "m_GameObject": ref(go), "m_LocalRotation": {"x": 0, "y": 0, "z": 0, "w": 1},
        "m_LocalPosition": {"x": x, "y": y, "z": 0}, "m_LocalScale": {"x": scale, "y": scale, "z": scale},
        "m_Children": [ref(c) for c in children.get(go + 1, [])], "m_Father": ref(parent)}})
def behaviour(pid, go, name, assembly, namespace, fields):
    f = {"m_GameObject": ref(go), "m_Enabled": 1, "m_Script": script(name, assembly, namespace), "m_Name": ""}
    f.update(fields)
    objects.append({"pathID": pid, "class": "MonoBehaviour", "fields": f})
def button(go, parent, name, x, y, size, depth):
    game_object(go, name, parent, x, y, 1, [(114, go + 2), (65, go + 3), (114, go + 4)])
    behaviour(go + 2, go, "UISprite", "UIToolkit.dll", "", {"atlas": ATLAS, "spriteName": "button", "width": size, "height": size, "depth": depth})
    objects.append({"pathID": go + 3, "class": "BoxCollider", "fields": {"m_GameObject": ref(go), "m_Size": {"x": size, "y": size, "z": 1}}})
    behaviour(go + 4, go, "UIClickButton", "UIToolkit.dll", "", {"HoverColor": {"r": 1, "g": 1, "b": 1, "a": 1}, "PressedColor": {"r": 1, "g": 1, "b": 1, "a": 1}})
# The build settings' first scene is in mainData, scene n in level(n - 1): the two scenes go after
# the content's own.
main = json.load(open(src + "/mainData.json"))
settings = next(o for o in main["objects"] if o["class"] == "BuildSettings")["fields"]
def save(name):
    json.dump({"externals": ["sharedassets0.assets"], "objects": objects},
              open(src + "/level%d.json" % (len(settings["levels"]) - 1), "w"), indent=1)
    settings["levels"].append("Assets/" + name + ".level")
cap = lambda: {"atlas": ATLAS, "spriteName": "button"}

# The refill scene.
scene(6100)
children = {6002: [6011, 6021]}
game_object(6001, "Refill popup", 0, 0, 0, 2.0 / 256, [(114, 6003), (114, 6004), (114, 6005)])
behaviour(6003, 6001, "UIPanel", "UIToolkit.dll", "", {})
behaviour(6004, 6001, "RefillPopup", "Game.dll", "Game", {"Modal": 0, "buyRefillButton": ref(6024), "balanceBar": ref(6013)})
behaviour(6005, 6001, "ScreenStarter", "Game.dll", "Game", {})
game_object(6010, "Bar", 6002, -100, 0, 1, [(114, 6012), (114, 6013)])
behaviour(6012, 6010, "UIWidget", "UIToolkit.dll", "", {"width": 200, "height": 20, "depth": 1, "pivot": 3})
behaviour(6013, 6010, "FillBar", "Game.dll", "Game", {"leftCap": cap(), "middle": cap(), "rightCap": cap(), "fill": 0.0})
button(6020, 6002, "Refill button", 0, -60, 48, 2)
save("Refill")

# The coin shop's scene: the popup at the centre with one pack slot, its buy button 48 x 48 at
# (0, -60); the config's first pack (coins.small, 100 coins) goes into it.
scene(6150)
children = {6032: [6041]}
game_object(6031, "Coin shop popup", 0, 0, 0, 2.0 / 256, [(114, 6033), (114, 6034), (114, 6035)])
behaviour(6033, 6031, "UIPanel", "UIToolkit.dll", "", {})
behaviour(6034, 6031, "CurrencyShopPopup", "Game.dll", "Game", {"Modal": 0, "entries": [
    {"root": ref(6041), "button": ref(6044), "amountLabel": ref(0), "priceLabel": ref(0)}], "displayOrder": []})
behaviour(6035, 6031, "ScreenStarter", "Game.dll", "Game", {})
button(6040, 6032, "Pack button", 0, -60, 48, 2)
save("CoinShop")

json.dump(main, open(src + "/mainData.json", "w"), indent=1)
PY
rm -rf "$WORK/game/Data"
"$TOOL" build "$WORK/src" "$WORK/game/Data" --managed "$WORK/Managed" >/dev/null 2>"$WORK/tool.log" ||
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

# Points are half the view's pixels, from the top: the counter (0, 100) is point (64, 14), the
# level button (80, 100) point (104, 14), the refill button (0, -60) point (64, 94).
# The counter run: a tap on the counter, then one on the refill button.
cat >"$WORK/counter.txt" <<'IN'
20 touch began 0 64 14
22 touch ended 0 64 14
60 touch began 0 64 94
62 touch ended 0 64 94
IN
# The level run: a tap on the level with too little balance, one on the refill button, and at
# frame 150, after the popup has closed itself, a second tap on the level.
cat >"$WORK/level.txt" <<'IN'
20 touch began 0 104 14
22 touch ended 0 104 14
60 touch began 0 64 94
62 touch ended 0 64 94
150 touch began 0 104 14
152 touch ended 0 104 14
IN
# The coin run: a tap on the coin counter at (-80, 100), point (24, 14), then one on the shop's
# pack button, which stands where the refill button does.
cat >"$WORK/coins.txt" <<'IN'
20 touch began 0 24 14
22 touch ended 0 24 14
60 touch began 0 64 94
62 touch ended 0 64 94
IN
failed=0
for api in 2 3; do
  for run in counter level coins; do
    out="$WORK/api$api/$run"
    mkdir -p "$out"
    rm -rf "$VANTU_USER_ROOT"
    MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api --frames 240 --frame-time 0.02 \
        --size 256x256 --input "$WORK/$run.txt" --screenshot "50:$out/quarter.png" --screenshot "235:$out/full.png" \
        "$WORK/game" >"$out/player.log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Native Crash" "$out/player.log" ||
        ! grep -q "ShopScenario: built with the control sprites" "$out/player.log" ||
        ! grep -q "ShopScenario: a level costs 10" "$out/player.log"; then
        echo "FAIL (api $api, $run run): status $status, a sanitizer report or no scenario"; tail -30 "$out/player.log"
        failed=1
        continue
    fi
    grep -o "ShopScenario: frame .*" "$out/player.log" | sed 's/ShopScenario: //' >"$out/messages.txt"
    grep -o "ShopScenario: coin frame .*" "$out/player.log" | sed 's/ShopScenario: coin //' >"$out/coins.txt"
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
if start is None or opened is None or not 20 <= opened[0] < 50 or opened[1] != start[1]:
    problems.append("the tap on the coin counter opens the shop: %s, %s" % (start, opened))
else:
    bought = [r for r in rows if r[1] == start[1] + 100]
    shown = [r[2] for r in bought]
    if not bought or bought[0][0] < 62:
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
lines = [l.strip() for l in open(out + "/messages.txt")]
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
if opened is None or not 20 <= opened < 50:
    problems.append("the tap opens the popup at a quarter: %s" % opened)
if counted is None or counted < 62:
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
    started = first(r"balance 10 of 20 started 1 (no popup|popup shows \d+ fill [0-9.]+ closed True)", 149)
    if started is None or started > 160:
        problems.append("the second tap starts the level: %s" % started)
    if any("closed False" in l for l in lines if closed is not None and frame(l) > closed):
        problems.append("no popup opens again after the refill")
    if any("started 1" in l for l in lines if frame(l) < 150):
        problems.append("the level started before the refill")

def load(name):
    w, h, rows = pixels(out + "/" + name + ".png")
    def at(x, y):
        row = rows[h - 1 - (128 + y)]
        return tuple(row[4 * (128 + x):4 * (128 + x) + 3])
    return at
quarter = load("quarter")
lit = lambda at, x: sum(at(x, 0)) > 150
# The bar's parts from x -100: a quarter lights up to about x -50, the full bar to about x 95.
if not all(lit(quarter, x) for x in (-95, -75, -55)) or any(lit(quarter, x) for x in (-40, 0, 50, 90)):
    problems.append("a quarter of the bar: %s" % [quarter(x, 0) for x in (-95, -75, -55, -40, 0, 50, 90)])
if run == "counter":
    full = load("full")
    if not all(lit(full, x) for x in (-95, -50, 0, 50, 90)):
        problems.append("the full bar: %s" % [full(x, 0) for x in (-95, -50, 0, 50, 90)])
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
  done
done
[ $failed = 0 ] && echo "all passed"
exit $failed
