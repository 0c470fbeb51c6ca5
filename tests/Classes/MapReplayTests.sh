#!/usr/bin/env bash
# From a level to the map and back, on device version 2 (the device versions' own differences are
# the graphics device suites'): the default content with the board's level made "Three Chains" (and
# without the first-level hint, whose popup would hold the board's input) is won with three chains;
# its results are continued and the map scene loads, showing the player's level (stage 1) with the
# current-level marker; a tap on the first level's node starts the level scene again. The log's
# scene breadcrumbs give the order of the scenes; the pictures show the map's drum (a page's colour
# at the screen's middle) and the marker's red on the screen, and the first page's title arched
# above the current level's node. Then again, on device version 3, with the player logged in to the
# social network and the cloud backend of a loopback server of the test's own: the player's profile
# marker stands beside the current level's node with the picture the network names, a friend's
# marker on the same level stacked behind it; without the log-in no profile marker shows.
# Usage: MapReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

cp -r "$SOURCES" "$WORK/src"
sed -i -e 's/"id": "first-level"/"id": ""/' -e 's/"startScene": "Start"/"startScene": ""/' "$WORK/src/mainData.json"
python3 - "$WORK/src/mainData.json" <<'PY' || { echo "FAIL: content edit"; exit 1; }
import json, sys

path = sys.argv[1]
data = json.load(open(path))
objects = data["objects"]
named = {o["fields"]["m_Name"]: o["pathID"] for o in objects if o["class"] == "GameObject"}
def source_on(holder):
    return next(o for o in objects if o["class"] == "MonoBehaviour" and "levelIndex" in o["fields"] and
                o["fields"]["m_GameObject"]["m_PathID"] == holder)
wanted, board = source_on(named["Three Chains"]), source_on(named["Board"])
for key, value in wanted["fields"].items():
    if key not in ("m_GameObject", "m_Enabled"):
        board["fields"][key] = value
json.dump(data, open(path, "w"), indent=2)
PY
game_data "$TOOL" "$WORK/src" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"
# The logged-in runs' game: the same content with the cloud backend's ids, so that it starts.
cp -r "$WORK/src" "$WORK/src-online"
python3 - "$WORK/src-online/mainData.json" <<'PY' || { echo "FAIL: content edit"; exit 1; }
import json, sys

data = json.load(open(sys.argv[1]))
for o in data["objects"]:
    if o["class"] == "MonoBehaviour" and "ApplicationId" in o["fields"]:
        o["fields"].update(ApplicationId="app", ClientKey="key")
json.dump(data, open(sys.argv[1], "w"), indent=2)
PY
game_data "$TOOL" "$WORK/src-online" "$MANAGED" "$WORK/online/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/online/Data/Managed"

# Three chains of three along the board's middle row; the results' continue button; the first
# level's node on the map (in points, two pixels a point, y down, of the 640 x 1136 screen).
: >"$WORK/play.input"
for start in 40 130 220; do
    cat >>"$WORK/play.input" <<IN
$start touch began 0 112 284
$((start + 2)) touch moved 0 136 284
$((start + 4)) touch moved 0 160 284
$((start + 6)) touch moved 0 184 284
$((start + 8)) touch moved 0 208 284
$((start + 10)) touch ended 0 208 284
IN
done
cat >>"$WORK/play.input" <<IN
560 touch began 0 160 414
$((560 + 2)) touch ended 0 160 414
700 touch began 0 160 150
$((700 + 2)) touch ended 0 160 150
IN

# The social network and the cloud backend of the test: the kept session is good; the player's
# data names a picture of the server's own (plain orange) and one friend, "s2", whose cloud
# profile stands at level 1 and whose picture is teal; the player has no cloud profile; saves are
# answered and forgotten.
cat >"$WORK/server.py" <<'PY'
import json, struct, zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

STAMP = "2024-01-02T03:04:05Z"
FRIEND = {"objectId": "f2", "className": "Profile", "createdAt": STAMP, "updatedAt": STAMP, "values": {
    "UserId": {"type": "string", "value": "s2"}, "~Stage": {"type": "bool", "value": True},
    "~Stage.stage": {"type": "int", "value": 1}}}

def png(r, g, b, size=16):
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress((b"\0" + bytes([r, g, b, 255]) * size) * size)) + chunk(b"IEND", b""))

class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def send(self, data, kind="application/json"):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def reply(self, body):
        self.send(json.dumps(body).encode())
    def do_GET(self):
        url = urlsplit(self.path)
        address = "http://127.0.0.1:%d/" % self.server.server_address[1]
        if url.path == "/player.png":
            return self.send(png(255, 140, 0), "image/png")
        if url.path == "/friend.png":
            return self.send(png(0, 170, 170), "image/png")
        if url.path == "/social/session":
            return self.reply({"valid": True})
        if url.path == "/social/graph":
            if parse_qs(url.query).get("q", [""])[0].startswith("/s2?"):
                return self.reply({"id": "s2", "name": "Friend Two", "picture": {"data": {"url": address + "friend.png"}}})
            return self.reply({"id": "s1", "name": "Player One", "picture": {"data": {"url": address + "player.png"}},
                               "friends": [{"id": "s2", "name": "Friend Two"}]})
        self.reply({"error": "not found"})
    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers.get("Content-Length", 0))) or b"{}")
        parts = self.path.strip("/").split("/")
        if self.path == "/cloud/login":
            return self.reply({"objectId": "user1", "values": {}})
        if len(parts) == 4 and parts[1] == "classes" and parts[3] == "query":
            friends = parts[2] == "Profile" and "s2" in [w.get("value") for w in body.get("in", [])]
            return self.reply({"results": [FRIEND] if friends else []})
        if len(parts) in (3, 4) and parts[1] == "classes":
            return self.reply({"objectId": parts[3] if len(parts) == 4 else "o" + parts[2], "createdAt": STAMP,
                               "updatedAt": STAMP})
        self.reply({"error": "unknown request"})
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
coproc SERVER { exec python3 "$WORK/server.py"; }
read -r -t 20 port <&"${SERVER[0]}" || { fail "the loopback server did not start"; port=""; }

# pictures.py PNG CHECK...: each check is x,y,r,g,b (the colour at that pixel of the 640 x 1136
# picture) or "title": the first page's title, whose purple strokes arch: the baseline of its
# middle well above the baseline at its ends.
cat >"$WORK/pictures.py" <<'PY'
import sys

from PngPixels import pixels

w, h, rows = pixels(sys.argv[1])
at = lambda x, y: tuple(rows[y][x * 4:x * 4 + 3])
for check in sys.argv[2:]:
    if check == "title":
        purple = lambda c: abs(c[0] - 120) < 40 and c[1] < 90 and abs(c[2] - 150) < 40
        bottoms = []
        for left in (165, 285, 405):
            ys = [y for y in range(300, 450) for x in range(left, left + 40) if purple(at(x, y))]
            bottoms.append(max(ys) if len(ys) > 40 else None)
        if None in bottoms or bottoms[1] > min(bottoms[0], bottoms[2]) - 25:
            print("the title's lowest strokes at its left, middle and right: %s, not an arch" % bottoms)
        continue
    x, y, r, g, b = map(int, check.split(","))
    if any(abs(a - e) > 24 for a, e in zip(at(x, y), (r, g, b))):
        print("%s at %s, not %s" % (at(x, y), (x, y), (r, g, b)))
PY

# The map run on device version 2.
api=2
log="$WORK/map$api.log"
VANTU_USER_ROOT="$WORK/user-$api" timeout -s KILL 300 "$PLAYER" --api $api --frames 760 --frame-time 0.02 \
    --input "$WORK/play.input" --screenshot "690:$WORK/map$api.png" "$WORK/game" >"$log" 2>&1
status=$?
if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$log"; then
    fail "api $api: status $status or an error"; tail -40 "$log"
else
    order=$(grep -E "^Level loaded: " "$log" | tr '\n' '|')
    [ "$order" = "Level loaded: LevelComplete|Level loaded: Map|Level loaded: Board|" ] || fail "api $api: the scenes in the order $order"
    grep -qxF "Map shows level 1" "$log" || fail "api $api: the map does not show level 1"
    grep -qF "The map has nothing to show" "$log" && fail "api $api: the map was not built"
    problems=$(python3 - "$WORK/map$api.png" <<'PY'
import sys

from PngPixels import pixels

# The map's colours (the first page, the current-level marker, the passed level's decoration,
# the level ahead's decoration, the sky) at known pixels of the 640 x 1136 picture.
POINTS = (((320, 650), (77, 179, 77)), ((395, 495), (255, 51, 51)), ((310, 270), (255, 217, 25)),
          ((245, 795), (102, 102, 102)), ((40, 40), (140, 204, 242)))
w, h, rows = pixels(sys.argv[1])
for (x, y), colour in POINTS:
    shown = tuple(rows[y][x * 4:x * 4 + 3])
    if any(abs(a - b) > 24 for a, b in zip(shown, colour)):
        print("%s at %s, not %s" % (shown, (x, y), colour))
# The level numbers in dark ink on the reached nodes' faces, in front of what stands on them: the
# current level's "2" on its marker, the passed level's "1" on its decoration.
ink = lambda c: max(c) < 110 and c[2] >= c[0]
for name, xs, ys in (("current", range(380, 455), range(480, 555)), ("passed", range(290, 350), range(255, 292))):
    count = sum(1 for y in ys for x in xs if ink(rows[y][x * 4:x * 4 + 3]))
    if count < 50:
        print("the %s level's node shows no number (%d ink pixels)" % (name, count))
PY
)
    [ -z "$problems" ] || fail "api $api map picture: $problems"
    # The first page's title; not logged in, the page where the profile marker would stand.
    problems=$(python3 "$WORK/pictures.py" "$WORK/map$api.png" title 522,473,77,179,77)
    [ -z "$problems" ] || fail "api $api map picture: $problems"
    [ $failures = 0 ] && echo "ok   api $api: won, results continued, the map at level 1 with its marker and title, a node tapped, the level again"
fi

# Logged in, on device version 3: the player's profile marker by node 1, its picture (orange) in
# its frame (dark blue), beside the current-level marker; the friend's marker on the same node
# stacked behind it, up and to the right (its picture teal); the title as before.
api=3
if [ -n "$port" ]; then
    before=$failures
    log="$WORK/online$api.log"
    mkdir -p "$WORK/user-online$api/Library/Preferences"
    printf 'VantuUserDefaults 1\nS 11 2\nSocialTokent1\nS 12 2\nSocialUserIds1\n' \
        >"$WORK/user-online$api/Library/Preferences/UserDefaults"
    VANTU_USER_ROOT="$WORK/user-online$api" VANTU_SOCIAL_URL="http://127.0.0.1:$port/social" \
        VANTU_CLOUD_BACKEND_URL="http://127.0.0.1:$port/cloud" timeout -s KILL 300 "$PLAYER" --api $api --frames 760 \
        --frame-time 0.02 --input "$WORK/play.input" --screenshot "690:$WORK/online$api.png" "$WORK/online" >"$log" 2>&1
    status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception([^&]|$)" "$log"; then
        fail "api $api logged in: status $status or an error"; tail -40 "$log"
    else
        grep -qxF "Social logged in: True, user s1" "$log" || fail "api $api: the player is not logged in"
        grep -qxF "Map shows level 1" "$log" || fail "api $api logged in: the map does not show level 1"
        grep -qxF "Friend profiles: 1" "$log" || fail "api $api: the friend's profile did not load"
        problems=$(python3 "$WORK/pictures.py" "$WORK/online$api.png" 522,473,255,140,0 484,473,38,38,140 \
            522,436,38,38,140 580,420,0,170,170 580,460,0,170,170 593,440,38,38,140 540,456,255,140,0 \
            395,495,255,51,51 320,650,77,179,77 title)
        [ -z "$problems" ] || fail "api $api logged-in map picture: $problems"
        [ $failures = $before ] && echo "ok   api $api logged in: the player's profile marker with its picture by the current level, a friend's behind it"
    fi
fi
[ -n "$port" ] && kill "$SERVER_PID" 2>/dev/null
echo "$failures failed"
[ "$failures" = 0 ]
