#!/usr/bin/env bash
# The player's profile across runs of the player. Two runs on one preferences folder: the first
# spends coins and a unit of the capped balance and raises the stage, the second finds them so.
# Then, with the social network and the cloud backend on a loopback server of the test's own, a
# run logs in and makes its first cloud save (three objects are created), and a run on fresh
# device preferences logs in and loads the cloud copy: the stage and the coins come back, the
# capped balance stays the new device's.
# Usage: ProfilePlayerTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES
#        SCRIPT_SOURCES WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCRIPTS=$6 WORK=$7
rm -rf "$WORK" && mkdir -p "$WORK/Managed" "$WORK/src"
# Played at once: the fresh launch does not go to the start screen.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}
run_failed() {
    [ "$1" != 0 ] || grep -qE "Sanitizer|runtime error|Exception([^&]|$)" "$2"
}
source "$(dirname "$0")/../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCRIPTS" "$WORK/Managed"
cp "$SOURCES"/*.json "$SOURCES"/*.png "$WORK/src/"
if [ -d "$SOURCES/Shaders" ]; then cp -r "$SOURCES/Shaders" "$WORK/src/"; fi
# The scenario on a root object of its own, and the backend's ids so that it starts.
python3 - "$WORK/src/mainData.json" <<'PY' || exit 1
import json, sys
from ScenarioContent import add_scenario_object
data = json.load(open(sys.argv[1]))
objects = data["objects"]
add_scenario_object(objects, "ProfileScenario", "Scenario")
for o in objects:
    if o["class"] == "MonoBehaviour" and "ApplicationId" in o["fields"]:
        o["fields"]["ApplicationId"] = "app"
        o["fields"]["ClientKey"] = "key"
json.dump(data, open(sys.argv[1], "w"), indent=1)
PY
game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/game/Data/Managed"

play() { # play NAME USER_ROOT STEP [environment...]
    local name=$1 root=$2 step=$3
    shift 3
    env VANTU_USER_ROOT="$root" VANTU_PROFILE_SCENARIO="$step" "$@" timeout -s KILL 300 "$PLAYER" --frames "$FRAMES" \
        --frame-time 0.02 "$WORK/game" >"$WORK/$name.log" 2>&1
    local status=$?
    if run_failed $status "$WORK/$name.log"; then
        fail "$name run: status $status or an error"; tail -40 "$WORK/$name.log"; return 1
    fi
}
scenario() {
    grep "^ProfileScenario:" "$WORK/$1.log" | tr '\n' '|'
}

FRAMES=60
if play first "$WORK/user" spend && play second "$WORK/user" report; then
    expected="ProfileScenario: coins 50 balance 20 stage 0 items 1 lineup 1|"
    [ "$(grep "^ProfileScenario: coins" "$WORK/first.log" | head -1)|" = "$expected" ] ||
        fail "a fresh profile owns the starter item: $(scenario first)"
    [ "$(scenario second)" = "ProfileScenario: coins 30 balance 19 stage 3 items 1 lineup 1|" ] &&
        echo "ok   the spent coins stay spent, the balance's unit is gone, the stage stays raised" ||
        fail "the second run's values: $(scenario second)"
fi

# The social network and the cloud backend of the test: one loopback server keeping the cloud
# objects in memory across the runs and logging every object it creates.
cat >"$WORK/server.py" <<'PY'
import itertools, json, sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
objects, ids = {}, itertools.count(1)
log = open(sys.argv[1], "a", buffering=1)
STAMP = "2024-01-02T03:04:05Z"
class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def reply(self, body):
        data = json.dumps(body).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def do_GET(self):
        path = self.path.split("?")[0]
        if self.path.startswith("/social/graph"):
            return self.reply({"id": "s1", "name": "Player One", "friends": []})
        if path == "/social/session":
            return self.reply({"valid": True})
        parts = path.strip("/").split("/")
        if len(parts) == 4 and parts[1] == "classes" and parts[3] in objects:
            return self.reply(objects[parts[3]])
        self.reply({"error": "not found"})
    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers.get("Content-Length", 0))) or b"{}")
        path = self.path
        if path == "/social/login":
            return self.reply({"userId": "s1", "token": "t1"})
        if path == "/cloud/login":
            return self.reply({"objectId": "user1", "values": {}})
        parts = path.strip("/").split("/")
        if len(parts) == 4 and parts[3] == "query":
            key, found = body.get("key"), []
            for o in objects.values():
                if o["className"] != parts[2] or key not in o["values"]:
                    continue
                value = o["values"][key]["value"]
                wanted = [w["value"] for w in body["in"]] if "in" in body else [body["equals"]["value"]]
                if value in wanted:
                    found.append(o)
            return self.reply({"results": found})
        if len(parts) in (3, 4) and parts[1] == "classes":
            oid = parts[3] if len(parts) == 4 else "o%d" % next(ids)
            if len(parts) == 3:
                log.write("created %s %s\n" % (parts[2], oid))
                objects[oid] = {"objectId": oid, "className": parts[2], "createdAt": STAMP, "values": {}}
            objects[oid]["values"] = body.get("values", {})
            objects[oid]["updatedAt"] = STAMP
            return self.reply({"objectId": oid, "createdAt": STAMP, "updatedAt": STAMP})
        self.reply({"error": "unknown request"})
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
coproc SERVER { exec python3 "$WORK/server.py" "$WORK/server.log"; }
read -r -t 20 port <&"${SERVER[0]}" || { fail "the loopback server did not start"; port=""; }
if [ -n "$port" ]; then
    FRAMES=${PROFILE_ONLINE_FRAMES:-600}
    online=(VANTU_SOCIAL_URL="http://127.0.0.1:$port/social" VANTU_CLOUD_BACKEND_URL="http://127.0.0.1:$port/cloud")
    if play save "$WORK/user-save" cloud-save "${online[@]}" && play load "$WORK/user-load" cloud-load "${online[@]}"; then
        created=$(sort "$WORK/server.log" | cut -d' ' -f2 | tr '\n' ' ')
        [ "$created" = "Profile Progress StageRecord " ] && echo "ok   the first cloud save creates the three objects" ||
            fail "the objects created: $created"
        grep -q "^ProfileScenario: saved to the cloud" "$WORK/save.log" || fail "the save ends: $(scenario save)"
        last=$(grep "^ProfileScenario: coins" "$WORK/load.log" | tail -1)
        [ "$last" = "ProfileScenario: coins 42 balance 20 stage 4 items 1 lineup 1" ] &&
            echo "ok   the cloud copy's stage and coins come back, the capped balance stays the device's" ||
            fail "the loaded values: $(scenario load)"
    fi
    kill "$SERVER_PID" 2>/dev/null
fi

echo "$failures failed"
[ "$failures" = 0 ]
