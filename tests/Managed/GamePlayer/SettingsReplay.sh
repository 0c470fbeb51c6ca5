#!/usr/bin/env bash
# The settings and the language choice over the map in the real player, the first run on the OpenGL
# ES 2.0 device and the second on 3.0 (how the two versions draw is the graphics device's suites' to
# check): the default game from a fresh launch (the start screen's play button, then the map), with
# a recorder of the test's own (SettingsScenario, on a root object of its own); the map overlay's
# settings button opens the settings over the map (in the first run once the map's introduction has
# ended). In a first run with fresh preferences a tap on the music switch and one on the sound
# switch turn both off: their labels change (in the log and on the screenshots) and the preferences
# keep both. A second run on those preferences shows both switches off from the start (labels, the
# audio manager's mute states, the same label pictures); the about switch shows its panel; the
# language button opens the language popup with English checked; a tap on French checks it and turns
# the settings screen's texts, the switches' labels among them, to French; the popup closes; the
# cloud-save button opens the cloud panel over the settings, which stay open, with its log-in
# button drawn and clickable (the social client has started); a tap on it starts the social
# log-in, which, with no social service configured, fails with the gateway's one error line (the
# first run logs no error at all); that closed, the page button opens the page reward; the page
# reward and the settings closed, input is free again and the map shows.
# Usage: SettingsReplay.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER GAME_SOURCES SCRIPTS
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
# The driver on a root object of its own, which lives through the scene loads.
python3 - "$WORK/src/mainData.json" <<'PY' || { echo "FAIL: content edit"; exit 1; }
import json, sys
from ScenarioContent import add_scenario_object
data = json.load(open(sys.argv[1]))
objects = data["objects"]
add_scenario_object(objects, "SettingsScenario", "Settings Scenario")
json.dump(data, open(sys.argv[1], "w"), indent=1)
PY
game_data "$TOOL" "$WORK/src" "$WORK/Managed" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$WORK/Managed" "$WORK/game/Data/Managed"

# Touches in points (half the 640 x 1136 screen's pixels, y down; the popups' interface pixels
# are from the centre, y up): the start screen's play button; the overlay's settings button
# (50, 524); on the settings popup the music
# switch (0, 280), the sound switch (0, 170), the language button (0, 60), the cloud-save button
# (0, -50), the page button (0, -160) and the about switch (0, -270); on the language popup the
# French row (0, -60) and the close button (240, 220); the cloud panel's log-in button (0, -325)
# and close button (240, 360), the page reward's (240, 260) and the settings popup's (240, 420).
tap() {
    echo "$1 touch began 0 $2 $3"; echo "$(($1 + 2)) touch ended 0 $2 $3"
}
{ tap 20 160 384; tap 150 50 524; tap 200 160 144; tap 230 160 199; } >"$WORK/off.input"
{
    tap 20 160 384; tap 60 50 524; tap 110 160 419; tap 150 160 254; tap 200 160 314; tap 250 280 174
    tap 300 160 309; tap 320 160 446; tap 350 280 104; tap 390 160 364; tap 440 280 154; tap 480 280 74
} >"$WORK/again.input"

run() {
    local name=$1 api=$2 frames=$3
    shift 3
    VANTU_USER_ROOT="$out/user" MESA_GLES_VERSION_OVERRIDE=$api.0 timeout -s KILL 300 "$PLAYER" --api $api \
        --frames $frames --frame-time 0.02 --input "$WORK/$name.input" "$@" "$WORK/game" >"$out/$name.log" 2>&1
    local status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception([^&]|$)|Native Crash" "$out/$name.log"; then
        fail "api $api $name run: status $status or an error"; tail -40 "$out/$name.log"; return 1
    fi
    grep -o "SettingsScenario: .*" "$out/$name.log" | sed 's/SettingsScenario: //' >"$out/$name.txt"
}

# The first run on the 2.0 device, the second, on its preferences, on the 3.0 device.
out="$WORK/runs"
mkdir -p "$out"
if run off 2 280 --screenshot "190:$out/on.png" --screenshot "220:$out/music-off.png" \
    --screenshot "270:$out/off.png" &&
    run again 3 520 --screenshot "100:$out/again.png" --screenshot "140:$out/about.png" \
        --screenshot "190:$out/english.png" --screenshot "240:$out/french.png" --screenshot "290:$out/settings-fr.png" \
        --screenshot "340:$out/cloud.png" --screenshot "515:$out/map.png"; then
    problems=$(python3 - "$out" <<'PY'
import re, sys
from PngPixels import pixels
out = sys.argv[1]
problems = []
EN = "Settings | X | %s | %s | Language | Cloud save | Our page | About"
FR = "Réglages | X | %s | %s | Langue | Sauvegarde en ligne | Notre page | À propos | Blocks, un jeu de chaînes"

# (frame, state) of each logged state; the input lock is checked apart.
locks = {}
def states(name):
    rows = []
    for l in open("%s/%s.txt" % (out, name)):
        m = re.match(r"frame (\d+) input locked (\w+) (.*)$", l.strip())
        if m:
            rows.append((int(m.group(1)), m.group(3)))
            locks[(name, int(m.group(1)))] = m.group(2) == "True"
    return rows

def logged(name, *lines):
    """The log's lines in this order (others between them)."""
    log = [l.rstrip("\n") for l in open("%s/%s.log" % (out, name))]
    at = 0
    for line in lines:
        found = next((i for i in range(at, len(log)) if log[i] == line), None)
        if found is None:
            problems.append("%s run: no \"%s\" after log line %d" % (name, line, at))
            return
        at = found + 1

def errors(name):
    """The messages the game logged as errors: an entry ends at its file line."""
    found, entry = [], []
    for l in open("%s/%s.log" % (out, name)):
        l = l.rstrip("\n")
        if l.startswith("(Filename:"):
            if any(e.startswith(("VantuEngine.Debug:LogError", "VantuEngine.Debug:LogException")) for e in entry):
                found.append(next((e for e in entry if e.strip()), ""))
            entry = []
        else:
            entry.append(l)
    return found

def settings_shown(rows):
    return [(f, s) for f, s in rows if " settings [" in s]

# The first run: the settings open over the map, English with both switches on; the music tap
# turns the music off alone, the sound tap the sound.
logged("off", "Level loaded: Start", "Level loaded: Map", "Show screen Settings Popup (SettingsScreen)")
off = settings_shown(states("off"))
want = [("music muted False sound muted False", EN % ("Music: on", "Sound: on")),
        ("music muted True sound muted False", EN % ("Music: off", "Sound: on")),
        ("music muted True sound muted True", EN % ("Music: off", "Sound: off"))]
got = [s for _, s in off]
expected = ["language English %s settings [%s]" % w for w in want]
if got != expected:
    problems.append("first run: the switches went %s, not %s" % (got, expected))
elif not (150 <= off[0][0] < 190 and 200 <= off[1][0] < 220 and 230 <= off[2][0] < 270):
    problems.append("first run: the settings opened and the switches turned at frames %s" % [f for f, _ in off])
prefs = open(out + "/user/Library/Preferences/UserDefaults").read().split("\n")
for key in ("MusicMute_", "EffectsMute_"):
    if key not in prefs or prefs[prefs.index(key) - 1] != "I %d 1" % len(key):
        problems.append("first run: the preferences do not keep %s at 1" % key)

# The second run on the same preferences.
logged("again", "Level loaded: Start", "Level loaded: Map", "Show screen Settings Popup (SettingsScreen)",
       "Show screen Language Popup (LanguagePopup)", "Hide screen Language Popup (LanguagePopup)",
       "Show screen CloudSave Popup (PlainPopup)", "Social: Log-in clicked",
       "Social log-in with public_profile,user_friends", "Social log-in failed: The social network is not configured",
       "Hide screen CloudSave Popup (PlainPopup)",
       "Show screen PageReward Popup (PageRewardPopup)")
again = states("again")
shown = settings_shown(again)
mute = "music muted True sound muted True"
first = "language English %s settings [%s]" % (mute, EN % ("Music: off", "Sound: off"))
if not shown or shown[0][1] != first or not 60 <= shown[0][0] < 100:
    problems.append("second run: the settings open with both switches off: %s" % shown[:1])
def at(frame):
    best = None
    for f, s in again:
        if f <= frame:
            best = s
    return best or ""
about = at(145)
if not about.endswith("| About | Blocks, a puzzle of chains]"):
    problems.append("second run: the about switch shows its panel: %s" % about)
english = at(195)
if "Language [Language | X | English | Français] checked English" not in english:
    problems.append("second run: the language popup opens with English checked: %s" % english)
french = at(245)
if not french.startswith("language French %s settings [%s] Language [Langue | X | English | Français] checked French" %
                          (mute, FR % ("Musique : non", "Son : non"))):
    problems.append("second run: French turns the settings' texts: %s" % french)
closed = at(295)
if closed != "language French %s settings [%s]" % (mute, FR % ("Musique : non", "Son : non")):
    problems.append("second run: the language popup closes, the settings stay in French: %s" % closed)
cloud = at(345)
if " settings [" not in cloud or "CloudSave [Sauvegarde en ligne | X | Non connecté |" not in cloud or \
        not cloud.endswith("| Se connecter]"):
    problems.append("second run: the cloud panel opens over the settings: %s" % cloud)
page = at(435)
if " settings [" not in page or "PageReward [Notre page |" not in page or "CloudSave" in page:
    problems.append("second run: the page reward opens after the cloud panel closed: %s" % page)
for name, want in (("off", []), ("again", ["Social log-in failed: The social network is not configured"])):
    if errors(name) != want:
        problems.append("%s run: the errors logged are %s, not %s" % (name, errors(name), want))
end = again[-1] if again else (0, "")
if end[0] < 480 or end[1] != "language French %s no settings" % mute or locks[("again", end[0])]:
    problems.append("second run: the page reward and the settings close and give input back: %s" % (end,))
if not all(locks[("again", f)] for f, _ in shown) or not all(locks[("off", f)] for f, _ in off):
    problems.append("input is locked while the settings are up")
if any("muted False" in s for _, s in again):
    problems.append("second run: a switch was on")
prefs = open(out + "/user/Library/Preferences/UserDefaults").read().split("\n")
if "LanguageFrench" not in prefs:
    problems.append("second run: the preferences do not keep French")

def load(name):
    w, h, px = pixels("%s/%s.png" % (out, name))
    return lambda x, y: tuple(px[y][x * 4:x * 4 + 3])
def changed(a, b, box):
    """How many pixels of the box differ between two pictures."""
    pa, pb = load(a), load(b)
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if max(abs(p - q) for p, q in zip(pa(x, y), pb(x, y))) > 40)
def near(c, want, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(c, want))
# The switches' labels (their buttons span pixels 130 to 510, 243 to 333 and 353 to 443): the
# music tap changes the music label alone, the sound tap the sound label; the second run draws
# both as the first run left them, and French draws them anew.
MUSIC, SOUND = (150, 250, 490, 325), (150, 360, 490, 435)
for a, b, box, moves, what in (("on", "music-off", MUSIC, True, "the music label after the music tap"),
                               ("on", "music-off", SOUND, False, "the sound label after the music tap"),
                               ("music-off", "off", SOUND, True, "the sound label after the sound tap"),
                               ("music-off", "off", MUSIC, False, "the music label after the sound tap"),
                               ("off", "again", MUSIC, False, "the music label of the second run"),
                               ("off", "again", SOUND, False, "the sound label of the second run"),
                               ("again", "settings-fr", MUSIC, True, "the music label in French"),
                               ("again", "settings-fr", SOUND, True, "the sound label in French")):
    n = changed(a, b, box)
    if (n > 100) != moves:
        problems.append("%s: %d pixels changed" % (what, n))
# The about panel's gold below the about switch; the check mark's green on the current row of
# the language popup, the row's blue on the other; the cloud panel's gold gift line, where the
# settings show their frame, and its log-in button's blue beside the caption (grey while the
# button is off), where the panel shows its frame.
for name, point, want in (("about", (520, 938), (57, 67, 40)), ("english", (160, 508), (40, 200, 40)),
                          ("english", (160, 628), (18, 54, 180)), ("french", (160, 508), (18, 54, 180)),
                          ("french", (160, 628), (40, 200, 40)), ("cloud", (480, 783), (57, 67, 40)),
                          ("cloud", (190, 900), (15, 31, 150))):
    got = load(name)(*point)
    if not near(got, want):
        problems.append("%s at %s is %s, not %s" % (name, point, got, want))
if near(load("again")(520, 938), (57, 67, 40)):
    problems.append("the about panel shows before its switch is tapped")
# The map's sky, dimmed while the settings are up, clear once they closed.
sky = (140, 204, 242)
if near(load("again")(40, 40), sky) or not near(load("map")(40, 40), sky):
    problems.append("the map's sky at (40, 40): %s with the settings up, %s after" % (load("again")(40, 40), load("map")(40, 40)))
print("\n".join(problems))
PY
)
    [ -z "$problems" ] || { fail "api 2, then 3: $problems"; cat "$out/off.txt" "$out/again.txt"; }
    [ $failures = 0 ] && echo "ok   api 2, then 3: the switches off and kept, the about panel, French from the language popup, the cloud panel, the page"
fi
echo "$failures failed"
[ "$failures" = 0 ]
