#!/usr/bin/env bash
# The player as a process under scripts that stress the scripting host: heavy allocation with
# collections for hundreds of frames, exits, endless frames stopped by signals, exceptions on
# script threads and in finalizers, engine calls from script threads, damaged and missing
# assemblies. Each scenario adds one script of tests/Mono/PlayerScripts to the default game.
# Usage: PlayerScriptProcessTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER
#        GAME_SOURCES SCENARIO_SOURCES WORK_FOLDER [SCENARIO...]
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 GAME=$5 SCENARIOS=$6 WORK=$7
shift 7
ONLY="$*"
rm -rf "$WORK" && mkdir -p "$WORK/Managed"
# Played at once: the fresh launch does not go to the start screen.
mkdir -p "$WORK/sources" && cp -r "$SOURCES"/. "$WORK/sources/" &&
    sed -i 's/"startScene": "Start"/"startScene": ""/' "$WORK/sources/mainData.json" && SOURCES="$WORK/sources"
failures=0

fail() {
    echo "FAIL $1"; [ -f "$WORK/$2.log" ] && tail -40 "$WORK/$2.log"; failures=$((failures + 1))
}

wanted() {
    [ -z "$ONLY" ] || grep -qw -- "$1" <<<"$ONLY"
}

# The game's scripts and the scenario scripts in one script assembly.
source "$(dirname "$0")/../GameAssembly.sh"
game_assembly "$MANAGED" "$GAME" "$SCENARIOS" "$WORK/Managed"

# Frames advance by a fixed step and run back to back where the player offers it.
FRAME_TIME=()
if "$PLAYER" --help 2>&1 | grep -q -- "--frame-time"; then
    FRAME_TIME=(--frame-time 0.02)
fi

# game NAME CLASS [EDIT]: a data folder $WORK/NAME with the default game plus a script component
# of Game.CLASS on the board; EDIT, a Python file, may change the sources first (it sees `data`,
# the main data, `shared`, the first shared assets, `behaviour`, the new component, and `board`).
game() {
    local name=$1 class=$2 edit=${3:-}
    mkdir -p "$WORK/$name-src"
    cp "$SOURCES"/*.json "$SOURCES"/*.png "$WORK/$name-src/"
    # The shader texts the sources name.
    if [ -d "$SOURCES/Shaders" ]; then cp -r "$SOURCES/Shaders" "$WORK/$name-src/"; fi
    python3 - "$SOURCES/mainData.json" "$WORK/$name-src/mainData.json" "$class" "$edit" <<'PY'
import json, os, shutil, sys
if not sys.argv[3]:
    # The default game as it is: nothing of it is built again.
    shutil.copyfile(sys.argv[1], sys.argv[2])
    raise SystemExit(0)
data = json.load(open(sys.argv[1]))
objects = data["objects"]
# Beside the default game's script and behaviour, so that the order of the objects and of the
# script set stays the one the content tool keeps.
script_id = max(o["pathID"] for o in objects) + 1
behaviour_id = script_id + 1
host = next(o for o in objects if o["class"] == "MonoBehaviour")
board = host["fields"]["m_GameObject"]["m_PathID"]
objects.append({"pathID": script_id, "class": "MonoScript", "fields": {
    "m_Name": sys.argv[3], "m_ExecutionOrder": 0, "m_PropertiesHash": 0, "m_ClassName": sys.argv[3],
    "m_Namespace": "Game", "m_AssemblyName": "Game.dll", "m_IsEditorScript": False}})
objects.append({"pathID": behaviour_id, "class": "MonoBehaviour", "fields": {
    "m_GameObject": {"m_FileID": 0, "m_PathID": board}, "m_Enabled": 1,
    "m_Script": {"m_FileID": 0, "m_PathID": script_id}, "m_Name": ""}})
for o in objects:
    # The board is also a resource, for the scripts that load one by path.
    if o["class"] == "ResourceManager":
        o["fields"]["m_Container"].append({"first": "scenario/board", "second": {"m_FileID": 0, "m_PathID": board}})
    if o["class"] == "MonoManager":
        o["fields"]["m_Scripts"].insert(0, {"m_FileID": 0, "m_PathID": script_id})
    if o["pathID"] == board:
        o["fields"]["m_Component"].append({"first": 114, "second": {"m_FileID": 0, "m_PathID": behaviour_id}})
if sys.argv[4]:
    shared_path = os.path.join(os.path.dirname(sys.argv[2]), "sharedassets0.assets.json")
    shared = json.load(open(shared_path))
    behaviour = objects[-1]
    exec(open(sys.argv[4]).read())
    json.dump(shared, open(shared_path, "w"), indent=1)
json.dump(data, open(sys.argv[2], "w"), indent=1)
PY
    # The default game is built whole once; each scenario builds only the files it changed.
    if [ ! -d "$WORK/content/Data" ]; then
        game_data "$TOOL" "$SOURCES" "$WORK/Managed" "$WORK/content/Data" "$WORK/content-tool.log" ||
            { echo "FAIL: content tool on the default game"; cat "$WORK/content-tool.log"; exit 1; }
    fi
    content_variant "$TOOL" "$WORK/Managed" "$SOURCES" "$WORK/content/Data" "$WORK/$name-src" "$WORK/$name/Data" ||
        { echo "FAIL: content tool on $name"; cat "$WORK/$name/Data.log"; exit 1; }
    cp -r "$WORK/Managed" "$WORK/$name/Data/Managed"
}

# run NAME FRAMES STATUS TEXT...: runs the player and checks its status, that no sanitizer
# reported and that each text was printed.
run() {
    local name=$1 frames=$2 status=$3; shift 3
    # A hung player is ended from outside (SIGKILL: a hang may not answer SIGTERM).
    timeout -s KILL 300 "$PLAYER" --frames "$frames" "${FRAME_TIME[@]}" "$WORK/$name" >"$WORK/$name.log" 2>&1
    check "$name" $? "$status" "$@"
}

check() {
    local name=$1 actual=$2 status=$3; shift 3
    if [ "$actual" != "$status" ]; then
        fail "$name: status $actual, expected $status" "$name"; return 1
    fi
    if grep -qE "Sanitizer|runtime error|Assertion|Native Crash" "$WORK/$name.log"; then
        fail "$name: a sanitizer or the runtime reported" "$name"; return 1
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" "$WORK/$name.log"; then
            fail "$name: no line \"$text\"" "$name"; return 1
        fi
    done
    echo "ok   $name"
}

# preemptive NAME FRAMES ...: `run` under preemptive suspension, on a copy of the game NAME. A
# tree that sets the runtime's suspension for all its tests keeps it (the thread sanitizer's: its
# delayed signals stall preemptive suspension).
preemptive() {
    local name=$1
    shift
    if [ -n "${MONO_THREADS_SUSPEND:-}" ]; then
        echo "skip $name-preemptive: this tree runs the runtime with MONO_THREADS_SUSPEND=$MONO_THREADS_SUSPEND"
        return
    fi
    cp -r "$WORK/$name" "$WORK/$name-preemptive"
    MONO_THREADS_SUSPEND=preemptive run "$name-preemptive" "$@"
}

# The soak: 600 frames of heavy allocation and collections, with the loading thread that the
# first level left attached to the runtime; the same under preemptive suspension.
if wanted soak; then
    game soak CollectingScript
    run soak 600 0 "CollectingScript: 600 frames" "FrameCounter: 500 frames"
    preemptive soak 200 0 "CollectingScript: 200 frames"
fi

# A million engine objects made, queried and destroyed with collections forced between them,
# under the runtime's default suspension and under preemptive suspension: no abort. A small
# nursery makes collections start often inside the allocations of native code, whatever the
# count; the test can give a smaller count (the sanitizer build does: its clones are slow).
if wanted wrappers; then
    game wrappers WrapperStressScript
    objects=${WRAPPER_STRESS_OBJECTS:-1000000}
    export WRAPPER_STRESS_OBJECTS=$objects MONO_GC_PARAMS=nursery-size=128k
    # A frame makes 50000 of them.
    frames=$((objects / 50000 + 5))
    run wrappers $frames 0 "WrapperStressScript: $objects objects"
    preemptive wrappers $frames 0 "WrapperStressScript: $objects objects"
fi

if wanted exit; then
    game exit ExitingScript
    run exit 100 3
    # An exit from another thread skips the runtime's clean-up: the native halves of the default
    # game's start-up scripts (the bootstrap's reminders, its, the rating prompt's, the
    # profile's and the level flow's coroutines still waiting) would stay as leaks, so this copy
    # of the game starts without them.
    cat >"$WORK/no-startup.py" <<'PY'
for o in objects:
    if o["class"] == "GameObject" and o["fields"]["m_Name"] in ("Bootstrap", "Rate Prompt", "Profile", "Level Flow"):
        o["fields"]["m_IsActive"] = False
PY
    game thread-exit ThreadExitingScript "$WORK/no-startup.py"
    run thread-exit 100 4
    # A native abort under a script ends the process with the signal's status after the
    # runtime's report, without a debugger attached to the dying process to print its stacks.
    game abort AbortingScript
    timeout -s KILL 120 "$PLAYER" --frames 100 "${FRAME_TIME[@]}" "$WORK/abort" >"$WORK/abort.log" 2>&1
    status=$?
    if [ "$status" != 134 ]; then
        fail "abort: status $status, expected 134" abort
    elif grep -qE "Debug info from gdb|Inferior 1" "$WORK/abort.log"; then
        fail "abort: a debugger was attached to the crashed player" abort
    elif ! grep -q "AbortingScript: aborting" "$WORK/abort.log"; then
        fail "abort: the script never ran" abort
    else
        echo "ok   abort"
    fi
fi

# stop NAME SIGNALS...: starts the player on an endless frame, sends the signals one second
# apart once the frame runs, and checks that it ends by SIGTERM within the grace period.
stop() {
    local name=$1 start elapsed status
    shift
    # The log exists before the follower starts: the background player's own redirection may
    # not have made it yet, and a follower that finds no file ends at once.
    : >"$WORK/$name.log"
    "$PLAYER" "$WORK/endless" >>"$WORK/$name.log" 2>&1 &
    local pid=$!
    # Follows the log until the line comes or the player ends (then the check below fails); a
    # loaded machine may take a minute or more to start a sanitizer build of the player.
    # (A process substitution: nothing waits for the follower, which ends with the player.)
    grep -q -m1 "EndlessScript: looping" <(timeout 300 tail -n +1 -f --pid=$pid "$WORK/$name.log" 2>/dev/null)
    start=$(date +%s)
    for signal in "$@"; do
        kill -"$signal" $pid 2>/dev/null
        sleep 1
    done
    wait $pid
    status=$?
    elapsed=$(($(date +%s) - start))
    if [ "$elapsed" -gt 20 ]; then
        fail "$name: took ${elapsed}s to stop" "$name"; return
    fi
    check "$name" "$status" 143 "EndlessScript: looping"
}

THREAD_SANITIZER=$(ldd "$PLAYER" 2>/dev/null | grep -o libtsan || true)

# The thread sanitizer runs a handler of an asynchronous signal only once the thread that took
# the signal calls into the C library, and a frame looping in managed code never does: a player
# built with it cannot be stopped in such a frame, and these cases do not apply.
if wanted endless && [ -n "$THREAD_SANITIZER" ]; then
    echo "skip endless-one, endless-two: the thread sanitizer never runs the signal handler in an endless managed frame"
elif wanted endless; then
    game endless EndlessScript
    # One signal: the frame never ends, the grace period does.
    stop endless-one TERM
    # A second signal ends the process at once.
    stop endless-two TERM TERM
fi

if wanted threads; then
    # The runtime's crash report goes to the output; no dump file is left in the folder the
    # player was started from, nor in the data folder it works in.
    game native-crash NativeCrashScript
    mkdir -p "$WORK/native-crash-cwd"
    (cd "$WORK/native-crash-cwd" &&
        timeout -s KILL 300 "$PLAYER" --frames 20 "${FRAME_TIME[@]}" "$WORK/native-crash" >"$WORK/native-crash.log" 2>&1)
    status=$?
    dumps=$(find "$WORK/native-crash-cwd" "$WORK/native-crash" -name 'mono_crash*')
    if [ "$status" = 0 ] || ! grep -q "NativeCrashScript: crashing" "$WORK/native-crash.log"; then
        fail "native-crash: status $status" native-crash
    elif [ -n "$dumps" ]; then
        fail "native-crash: crash dumps left behind: $dumps" native-crash
    else
        echo "ok   native-crash (status $status)"
    fi
    # An exception nothing catches on a script's own thread, or in a finalizer, ends only that.
    game thread-throws ThreadThrowingScript
    run thread-throws 200 0 "ThreadThrowingScript: the game goes on, next thread ran True"
    game finalizer-throws FinalizerThrowingScript
    run finalizer-throws 200 0 "FinalizerThrowingScript: finalizers still run True"
    game thread-queries ThreadQueryingScript
    run thread-queries 100 0 "ThreadQueryingScript: refused"
fi

# scenario NAME CLASS FRAMES STATUS TEXT...: a game with the scenario script, run, and no check
# of the script failed.
scenario() {
    local name=$1 class=$2 frames=$3 status=$4
    shift 4
    game "$name" "$class"
    run "$name" "$frames" "$status" "$@" || return
    if grep -q ": FAIL " "$WORK/$name.log"; then
        fail "$name: $(grep -m1 ': FAIL ' "$WORK/$name.log")" "$name"
    fi
}

if wanted levels; then
    scenario levels LevelLoadingScript 60 0 "LevelLoadingScript: done" \
        "LevelLoadingScript: ok objects kept with DontDestroyOnLoad survive"
    # Quit and CancelQuit in one frame change nothing; the second Quit ends the player after
    # its frame, long before the frame count.
    scenario styles StyleKeepingScript 30 0 "StyleKeepingScript: done"
    scenario quit QuittingScript 200 0 "QuittingScript: frame 10"
    if grep -q "QuittingScript: frame 11" "$WORK/quit.log"; then
        fail "quit: frames ran after the quit request" quit
    fi
fi

# The default game's language files: the first run greets in the default language and switches
# to the second, which the next run with the same preferences starts in.
if wanted languages; then
    game languages LanguageScript
    cp -r "$WORK/languages" "$WORK/languages-again"
    export VANTU_USER_ROOT="$WORK/languages-user"
    run languages 5 0 'LanguageScript: English "Hello from the phone" "Blocks" "Level 3 of 10"' \
        "LanguageScript: switched to French" &&
        run languages-again 5 0 'LanguageScript: French "Bonjour du téléphone" "Blocs" "Niveau 3 sur 10"'
    if grep -q "switched" "$WORK/languages-again.log"; then
        fail "languages: the second run did not start in French" languages-again
    fi
    unset VANTU_USER_ROOT
fi

# The platform layer behind the scripts, under an input script: a tap (and the mouse button it
# stands for), text typed on the keyboard the script opened and its done key, and what the
# script sees of the displays, the graphics device, a due notification and the banner (its ad
# served by a loopback ad service).
if wanted platform; then
    # The default game's bootstrap clears the received local notifications each frame: the
    # scenario reads them itself, so its copy of the game starts without the bootstrap.
    cat >"$WORK/no-bootstrap.py" <<'PY'
for o in objects:
    if o["class"] == "GameObject" and o["fields"]["m_Name"] == "Bootstrap":
        o["fields"]["m_IsActive"] = False
PY
    game platform PlatformScript "$WORK/no-bootstrap.py"
    # The service prints its port once it listens; reading it waits for that.
    exec {ads}< <(exec python3 -c '
import http.server, sys
class Ads(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"ad\tdemo\tinapp\tA test advertisement\n"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Ads)
print(server.server_address[1], flush=True)
server.serve_forever()
')
    ads_pid=$!
    read -r -u "$ads" ads_port
    cat >"$WORK/platform-input.txt" <<'INPUT'
3 touch began 0 100 200
4 touch ended 0 100 200
8 text hi
12 keyboard done
INPUT
    VANTU_AD_SERVER_URL="http://127.0.0.1:$ads_port" timeout -s KILL 300 "$PLAYER" --frames 80 "${FRAME_TIME[@]}" \
        --input "$WORK/platform-input.txt" "$WORK/platform" >"$WORK/platform.log" 2>&1
    status=$?
    kill "$ads_pid" 2>/dev/null
    exec {ads}<&-
    if check platform $status 0 "PlatformScript: 1 display(s), main 640x1136" "PlatformScript: touch began at (200, 736)" \
        "PlatformScript: mouse 0 down at (200, 736)" "PlatformScript: mouse 0 up" \
        "PlatformScript: keyboard active" "PlatformScript: typed \"hi\"" "PlatformScript: keyboard text \"hi\"" \
        "PlatformScript: ok the typed text is gone in the next frame" "PlatformScript: keyboard done, cancelled False" \
        "PlatformScript: graphics OpenGL ES " "PlatformScript: notification received" \
        "PlatformScript: banner loaded in frame" "loaded True"; then
        if grep -q ": FAIL " "$WORK/platform.log"; then
            fail "platform: $(grep -m1 ': FAIL ' "$WORK/platform.log")" platform
        elif ! grep -qE "PlatformScript: graphics OpenGL ES .*, shader level [1-9][0-9]*$" "$WORK/platform.log"; then
            fail "platform: no shader level" platform
        fi
    fi
fi

# Mouse messages from the first touch: a press, a held frame and a release over a collider
# under the camera, then a tap elsewhere that leaves it.
if wanted mouse; then
    game mouse MouseScript
    cat >"$WORK/mouse-input.txt" <<'INPUT'
3 touch began 0 100 200
4 touch stationary 0 100 200
5 touch stationary 0 100 200
6 touch ended 0 100 200
10 touch began 0 10 10
11 touch ended 0 10 10
INPUT
    timeout -s KILL 300 "$PLAYER" --frames 40 "${FRAME_TIME[@]}" --input "$WORK/mouse-input.txt" "$WORK/mouse" \
        >"$WORK/mouse.log" 2>&1
    if check mouse $? 0 "MouseScript: target placed" "MouseScript: order Down Enter Over Drag UpAsButton Up Exit" \
        "MouseScript: Down x1" "MouseScript: Enter x1" "MouseScript: UpAsButton x1" "MouseScript: Up x1" \
        "MouseScript: Exit x1"; then
        if ! grep -qE "MouseScript: Drag x[1-9]" "$WORK/mouse.log"; then
            fail "mouse: no drag while held" mouse
        fi
    fi
fi

# Script fields wired by reference to objects of the scene and of the shared assets, and a prefab
# of the shared assets instantiated with its inner references pointing at the copy.
if wanted services; then
    game services ServicesScript
    # A loopback service that writes each request it gets to a file and accepts every event.
    exec {service}< <(exec python3 -c '
import http.server, json, sys
class Service(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(sys.argv[1], "a") as seen:
            seen.write(self.command + " " + self.path + " " + body.decode() + "\n")
        events = len(json.loads(body).get("events", []))
        reply = json.dumps({"accepted": events}).encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    do_GET = do_POST
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Service)
print(server.server_address[1], flush=True)
server.serve_forever()
' "$WORK/services-seen.txt")
    service_pid=$!
    read -r -u "$service" service_port
    : >"$WORK/services-seen.txt"
    # No endpoint set: nothing reaches the service, and the events stay queued (the scenario's
    # and the level flow's level start).
    env -u VANTU_ANALYTICS_URL -u VANTU_CRASH_REPORT_URL -u VANTU_ATTRIBUTION_URL -u VANTU_AD_NETWORK_URL \
        -u VANTU_EXCHANGE_RATE_URL timeout -s KILL 300 "$PLAYER" --frames 70 "${FRAME_TIME[@]}" "$WORK/services" \
        >"$WORK/services.log" 2>&1
    check services $? 0 "ServicesScript: ok analytics plugged in" "ServicesScript: queued after the send: 2" &&
        if [ -s "$WORK/services-seen.txt" ]; then fail "services: a request with no endpoint set" services; fi
    VANTU_ANALYTICS_URL="http://127.0.0.1:$service_port" timeout -s KILL 300 "$PLAYER" --frames 70 "${FRAME_TIME[@]}" \
        "$WORK/services" >"$WORK/services.log" 2>&1
    check services $? 0 "ServicesScript: queued after the send: 0" &&
        if ! grep -q '^POST /events .*"id":"Level:Scenario' "$WORK/services-seen.txt"; then
            fail "services: the service did not get the event: $(cat "$WORK/services-seen.txt")" services
        fi
    kill "$service_pid" 2>/dev/null
    exec {service}<&-
fi

if wanted references; then
    cat >"$WORK/references.py" <<'PY'
def ref(file_id, path_id):
    return {"m_FileID": file_id, "m_PathID": path_id}
def named(name):
    return next(o["pathID"] for o in data["objects"] if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
def component(game_object, index):
    owner = next(o for o in data["objects"] if o["pathID"] == game_object)
    return owner["fields"]["m_Component"][index]["second"]["m_PathID"]
character = named("Sample Character")
level = next(o["pathID"] for o in data["objects"] if o["class"] == "MonoBehaviour" and
             o["fields"].get("m_GameObject", {}).get("m_PathID") == board and o["pathID"] != behaviour["pathID"])
behaviour["fields"].update({
    "board": ref(0, board), "boardTransform": ref(0, component(board, 0)), "level": ref(0, level),
    "anyScript": ref(0, level), "material": ref(1, 11), "sprite": ref(1, 101), "texture": ref(1, 100),
    "clip": ref(1, 1100), "anything": ref(1, 102), "objects": [ref(0, board), ref(0, named("Backdrop"))],
    "transforms": [ref(0, component(board, 0)), ref(0, component(character, 0))],
    "nested": {"target": ref(0, character), "sprites": [ref(1, 101), ref(1, 102)]},
    "nestedArray": [{"target": ref(0, board), "sprites": []}], "missing": ref(0, 0), "prefab": ref(1, 2000)})
# The prefab: a root with a child and a script component that links both, itself and a material.
shared["objects"] += [
    {"pathID": 2000, "class": "GameObject", "fields": {"m_Name": "Prefab Root", "m_IsActive": True,
        "m_Component": [{"first": 4, "second": ref(0, 2001)}, {"first": 114, "second": ref(0, 2002)}]}},
    {"pathID": 2001, "class": "Transform", "fields": {"m_GameObject": ref(0, 2000), "m_Children": [ref(0, 2004)]}},
    {"pathID": 2002, "class": "MonoBehaviour", "fields": {"m_GameObject": ref(0, 2000), "m_Enabled": 1,
        "m_Script": ref(0, 2010), "child": ref(0, 2004), "root": ref(0, 2000), "material": ref(0, 11),
        "self": ref(0, 2002)}},
    {"pathID": 2003, "class": "GameObject", "fields": {"m_Name": "Prefab Child", "m_IsActive": True,
        "m_Component": [{"first": 4, "second": ref(0, 2004)}]}},
    {"pathID": 2004, "class": "Transform", "fields": {"m_GameObject": ref(0, 2003), "m_Father": ref(0, 2001)}},
    {"pathID": 2010, "class": "MonoScript", "fields": {"m_Name": "PrefabPart", "m_ClassName": "PrefabPart",
        "m_Namespace": "Game", "m_AssemblyName": "Game.dll"}}]
PY
    game references ReferenceScenario "$WORK/references.py"
    run references 10 0 "ReferenceScenario: references as expected"
fi

# The order of a script's passes over three frames, which the managed test host's frame step
# also runs and compares with the same order.
if wanted frames; then
    game frames FrameOrderScenario
    run frames 10 0 "FrameOrderScenario: the expected order"
fi

# A bundle of one game object, packed by the content tool, beside the web scenario's data.
bundle() {
    mkdir -p "$WORK/bundle-src"
    cat >"$WORK/bundle-src/CAB-main.json" <<'JSON'
{"objects": [
 {"pathID": 1, "class": "AssetBundle", "fields": {"m_Name": "web",
  "m_PreloadTable": [{"m_FileID": 0, "m_PathID": 2}, {"m_FileID": 0, "m_PathID": 3}],
  "m_Container": [{"first": "assets/bundled.prefab",
                   "second": {"preloadIndex": 0, "preloadSize": 2, "asset": {"m_FileID": 0, "m_PathID": 2}}}],
  "m_MainAsset": {"preloadIndex": 0, "preloadSize": 2, "asset": {"m_FileID": 0, "m_PathID": 2}},
  "m_ScriptCompatibility": [], "m_ClassCompatibility": [], "m_RuntimeCompatibility": 1}},
 {"pathID": 2, "class": "GameObject", "fields": {"m_Component": [{"first": 4, "second": {"m_FileID": 0, "m_PathID": 3}}],
  "m_Layer": 0, "m_Name": "Bundled Thing", "m_Tag": 0, "m_IsActive": true}},
 {"pathID": 3, "class": "Transform", "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 2},
  "m_LocalRotation": {"x": 0.0, "y": 0.0, "z": 0.0, "w": 1.0}, "m_LocalPosition": {"x": 0.0, "y": 0.0, "z": 0.0},
  "m_LocalScale": {"x": 1.0, "y": 1.0, "z": 1.0}, "m_Children": [], "m_Father": {"m_FileID": 0, "m_PathID": 0}}}
]}
JSON
    "$TOOL" build "$WORK/bundle-src" "$WORK/bundle-out" >/dev/null 2>&1 &&
        "$TOOL" pack --web "$1" "$WORK/bundle-out/CAB-main" >/dev/null 2>&1 ||
        { echo "FAIL: packing the bundle"; exit 1; }
}

# The web scenario's loopback server is managed code on threads of its own, whose copies go
# through the runtime's heap: the collector hands a dead object's memory to another thread's new
# one through synchronisation the thread sanitizer cannot see, and it takes the next copy there
# for a race with the last one. A player built with it does not run the scenario (the suites'
# web request tests still run under it).
if wanted web && [ -n "$THREAD_SANITIZER" ]; then
    echo "skip web: the thread sanitizer cannot follow the runtime's reuse of its heap between the loopback server's threads"
elif wanted web; then
    game web WebRequestScript
    bundle "$WORK/web/Data/web-bundle.vantu"
    # The script quits once it is done; the frame count only bounds a script that went wrong.
    run web 200000 0 "WebRequestScript: done" || true
    if grep -q ": FAIL " "$WORK/web.log"; then
        fail "web: $(grep -m1 ': FAIL ' "$WORK/web.log")" web
    fi
fi

# damage NAME ASSEMBLY KIND: a copy of the default game whose assembly is damaged.
damage() {
    local name=$1 assembly=$2 kind=$3 file
    rm -rf "$WORK/$name" && cp -r "$WORK/base" "$WORK/$name"
    file="$WORK/$name/Data/Managed/$assembly"
    python3 - "$file" "$kind" <<'PY'
import os, struct, sys
path, kind = sys.argv[1], sys.argv[2]
data = bytearray(open(path, "rb").read())
root = data.find(b"BSJB")
def stream(name):
    version = struct.unpack_from("<I", data, root + 12)[0]
    p = root + 16 + version + 4
    for _ in range(struct.unpack_from("<H", data, root + 16 + version + 2)[0]):
        offset, size = struct.unpack_from("<II", data, p)
        end = data.index(b"\0", p + 8)
        if data[p + 8:end].decode() == name:
            return root + offset, size
        p = (end + 4) & ~3
    raise SystemExit("no stream " + name)
if kind == "truncated":
    data = data[: len(data) // 2]
elif kind == "pe-header":
    data[0x3C] ^= 0x40
elif kind == "metadata-root":
    data[root] ^= 0xFF
elif kind == "row-count":
    tables, _ = stream("#~")
    data[tables + 24 + 3] = 0x7F # the first table's row count far beyond the stream
elif kind == "type-index":
    tables, _ = stream("#~")
    # The Module row, then the first TypeRef's resolution scope: an assembly reference that
    # does not exist.
    heap_sizes = data[tables + 6]
    valid = struct.unpack_from("<Q", data, tables + 8)[0]
    rows = tables + 24 + 4 * bin(valid).count("1")
    strings = 4 if heap_sizes & 1 else 2
    guids = 4 if heap_sizes & 2 else 2
    typeref = rows + 2 + strings + 3 * guids
    struct.pack_into("<H", data, typeref, (0x7FF << 2) | 2)
elif kind in ("call-token", "field-token", "member-owner"):
    # Instructions in the method bodies (between the CLI header and the metadata): a call
    # naming a field, a field load naming a method; or the first member reference's owner null.
    def instruction(opcode, table):
        return next(i for i in range(0x250, root - 5)
                    if data[i] == opcode and data[i + 3] == 0 and data[i + 4] == table)
    if kind == "call-token":
        data[instruction(0x28, 0x0A) + 4] = 0x04
    elif kind == "field-token":
        data[instruction(0x7B, 0x04) + 4] = 0x06
    else:
        tables, _ = stream("#~")
        valid = struct.unpack_from("<Q", data, tables + 8)[0]
        counts = tables + 24
        at = counts + 4 * bin(valid).count("1")
        # Heap indexes take the widths the header gives (the game's string heap outgrew 64 KB);
        # table and coded indexes are small, as ours are.
        heap_sizes = data[tables + 6]
        s, g, b = (4 if heap_sizes & 1 else 2), (4 if heap_sizes & 2 else 2), (4 if heap_sizes & 4 else 2)
        row_sizes = [2 + s + 3 * g, 2 + 2 * s, 4 + 2 * s + 6, 2, 2 + s + b, 2, 8 + s + b + 2, 2, 4 + s, 4]
        for table in range(10):
            if valid >> table & 1:
                at += row_sizes[table] * struct.unpack_from("<I", data, counts)[0]
                counts += 4
        struct.pack_into("<H", data, at, 0)
elif kind == "blob":
    blob, size = stream("#Blob")
    # The first signature after the empty blob: a length that runs past the heap.
    data[blob + 1] = 0xBF
    data[blob + 2] = 0xFF
open(path, "wb").write(data)
PY
}

if wanted damaged || wanted bytes; then
    game base ""
fi
if wanted damaged; then
    for assembly in Game.dll VantuEngine.dll; do
        for kind in truncated pe-header metadata-root row-count type-index blob call-token field-token member-owner; do
            damage "damaged-$assembly-$kind" "$assembly" "$kind"
            run "damaged-$assembly-$kind" 20 1 "Loading script assembly \"Managed/$assembly\" failed!"
        done
    done
    # A script assembly the content names whose file is not there, or is no regular file (a
    # folder, a FIFO that would block the open, a link to a device that never ends), is left out:
    # the game plays, its scripts reported missing, and nothing is opened.
    for kind in missing unreadable fifo device; do
        rm -rf "$WORK/$kind" && cp -r "$WORK/base" "$WORK/$kind" && rm "$WORK/$kind/Data/Managed/Game.dll"
        case $kind in
        unreadable) mkdir "$WORK/$kind/Data/Managed/Game.dll" ;;
        fifo) mkfifo "$WORK/$kind/Data/Managed/Game.dll" ;;
        device) ln -s /dev/zero "$WORK/$kind/Data/Managed/Game.dll" ;;
        esac
        run $kind 20 0 "The referenced script on this Behaviour is missing!" &&
            if grep -qF "Game.dll" "$WORK/$kind.log"; then fail "$kind: the left-out assembly was reported" $kind; fi
    done
fi
if wanted bytes; then
    # One byte changed anywhere in the metadata: an error or a game that runs, never a signal.
    python3 - "$WORK/base/Data/Managed/Game.dll" >"$WORK/offsets" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
root = data.find(b"BSJB")
size = len(data) - root
for i in range(24):
    print(root + (i * 7919) % size)
PY
    while read -r offset; do
        name="byte-$offset"
        rm -rf "$WORK/$name" && cp -r "$WORK/base" "$WORK/$name"
        python3 -c "import sys; p=sys.argv[1]; d=bytearray(open(p,'rb').read()); d[int(sys.argv[2])]^=0x5A; open(p,'wb').write(d)" \
            "$WORK/$name/Data/Managed/Game.dll" "$offset"
        timeout -s KILL 300 "$PLAYER" --frames 5 "$WORK/$name" >"$WORK/$name.log" 2>&1
        status=$?
        if [ "$status" != 0 ] && [ "$status" != 1 ]; then
            fail "$name: status $status" "$name"
        elif grep -qE "Sanitizer|runtime error|Native Crash" "$WORK/$name.log"; then
            fail "$name: a sanitizer or the runtime reported" "$name"
        else
            echo "ok   $name (status $status)"
        fi
        rm -rf "$WORK/$name"
    done <"$WORK/offsets"
fi

echo "$failures failed"
[ "$failures" = 0 ]
