#!/usr/bin/env bash
# The whole game from a fresh launch, on device version 3, with fresh preferences: the start
# screen's play button; the map's first-visit introduction (the map turning from its end, its
# buttons hidden, input held); the map at its first level with the current-level marker and the
# overlay's counters and settings button; a drag down past the drum's start and back up (the drum
# turned, then sprung back at its start); the first level's node starts the level at once (its cost
# spent); the first-level hint closed; three chains win it; its results continued; the map turned to
# level 1 with the marker; level 1's node (the overlay's characters and cards buttons shown from
# then on) opens the level start popup (its goal and moves); play; the losing level's one move used;
# the out-of-moves popup's give-up; the failed scene continued back to the map. The log's scene
# breadcrumbs give the order of the scenes, checked line by line; the preferences afterwards hold
# stage 1 and the capped balance lower by the two levels' costs. The runs after it are on device
# version 2: a second run on those preferences opens the map at level 1 without the introduction,
# the page reward's badge opens its popup, and the first-level hint is not offered again; with the
# stage moved on, the third level's node opens its gate and the fifth says coming soon; with too
# few lives the level start's play opens the refill popup, whose refill fails without a store and
# says so; a pinch on a node starts no level; a run with the device language English shows the
# first-run notice over the start screen. The whole road logs no error line.
# Usage: GameReplayTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
export PYTHONPATH="$(cd "$(dirname "$0")/.." && pwd)${PYTHONPATH:+:$PYTHONPATH}"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL $1"; failures=$((failures + 1))
}

game_data "$TOOL" "$SOURCES" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# Touches in points (two pixels a point, y down, of the 640 x 1136 screen): the start screen's
# play button; the map's nodes where the drum shows them; the hint's close control; the board's
# middle row; the results' continue control; the level start's play button; the out-of-moves
# popup's give-up control.
tap() {
    echo "$1 touch began 0 $2 $3"
    echo "$(($1 + 2)) touch ended 0 $2 $3"
}
chain() {
    echo "$1 touch began 0 112 284"
    for i in 1 2 3 4; do echo "$(($1 + 2 * i)) touch moved 0 $((112 + 24 * i)) 284"; done
    echo "$(($1 + 10)) touch ended 0 208 284"
}
# The map's first visit plays its introduction, which holds the input until about frame 115 and
# fades the map buttons in over the next 25 frames: the drag comes after it.
START=20 INTRO=50 DRAG=150 NODE0=220
BOARD=$((NODE0 + 2)) CONTINUE=$((NODE0 + 502)) NODE1=$((NODE0 + 700)) PLAY=$((NODE0 + 760))
LOST=$((PLAY + 2)) FAILED=$((PLAY + 362)) END=$((PLAY + 460))
{
    tap $START 160 384
    echo "$DRAG touch began 0 160 250"
    for i in 1 2 3 4 5; do echo "$((DRAG + 2 * i)) touch moved 0 160 $((250 + 30 * i))"; done
    echo "$((DRAG + 16)) touch moved 0 160 400"
    echo "$((DRAG + 20)) touch ended 0 160 400"
    tap $NODE0 160 135
    tap $((BOARD + 40)) 280 129
    for c in 60 150 240; do chain $((BOARD + c)); done
    tap $CONTINUE 160 414
    tap $NODE1 205 285
    tap $PLAY 160 409
    chain $((LOST + 60))
    tap $((LOST + 220)) 160 424
    tap $FAILED 160 414
} >"$WORK/road.input"
# The second run: the play button; the overlay's page reward badge (-255, 420 in the interface's
# pixels from the centre, y up), then its popup's close control (240, 260); then the first level's
# node where the map at level 1 shows it.
{ tap $START 160 384; tap 50 32 74; tap 80 280 154; tap 120 160 150; } >"$WORK/again.input"
# The gate's run: the play button, the third level's node where the map at level 3 shows it; the
# coming-soon run: the fifth level's node where the map at level 5 shows it, then the popup's OK.
{ tap $START 160 384; tap 150 122 317; } >"$WORK/gate.input"
{ tap $START 160 384; tap 150 160 280; tap 200 160 339; } >"$WORK/soon.input"
# The English device's run: the play button, then the notice's button.
{ tap $START 160 384; tap 70 160 394; } >"$WORK/notice.input"

cat >"$WORK/colours.py" <<'PY'
import sys

from PngPixels import pixels

# FILE then X,Y,R,G,B ...: each pixel against its colour.
w, h, rows = pixels(sys.argv[1])
for spec in sys.argv[2:]:
    x, y, r, g, b = (int(v) for v in spec.split(","))
    got = tuple(rows[y][x * 4:x * 4 + 3])
    if any(abs(a - c) > 24 for a, c in zip(got, (r, g, b))):
        print("%s at (%d, %d) is %s, not %s" % (sys.argv[1].split("/")[-1], x, y, got, (r, g, b)))
PY

# The lines of a log, in this order (others between them).
in_order() {
    local log=$1
    shift
    local at=0 line n
    for line in "$@"; do
        n=$(grep -nxF "$line" "$log" | cut -d: -f1 | awk -v at=$at '$1 > at {print; exit}')
        [ -n "$n" ] || { echo "no \"$line\" after log line $at"; return 1; }
        at=$n
    done
}

run() {
    local name=$1 api=$2 frames=$3 input=$4
    shift 4
    timeout -s KILL 600 "$PLAYER" --api $api --frames $frames --frame-time 0.02 --input "$input" "$@" "$WORK/game" \
        >"$WORK/$name$api.log" 2>&1
    local status=$?
    if [ $status != 0 ] || grep -qE "Sanitizer|runtime error|Exception" "$WORK/$name$api.log"; then
        fail "$name api $api: status $status or an error"; tail -40 "$WORK/$name$api.log"; return 1
    fi
}

# The first run, the longest, on device version 3, and the runs after it on device version 2 (the
# device versions' own differences are the graphics device suites'): those on its preferences read
# them from its user folder.
scenarios() {
    local api=3
    user="$WORK/user-$api"
    log="$WORK/road$api.log"
    VANTU_USER_ROOT="$user" run road $api $END "$WORK/road.input" \
        --screenshot "$INTRO:$WORK/intro$api.png" --screenshot "$((DRAG - 2)):$WORK/map-first$api.png" \
        --screenshot "$((DRAG + 11)):$WORK/map-turned$api.png" \
        --screenshot "$((DRAG + 60)):$WORK/map-back$api.png" --screenshot "$((NODE1 - 10)):$WORK/map-next$api.png" \
        --screenshot "$((NODE1 + 40)):$WORK/level-start$api.png" --screenshot "$((FAILED - 10)):$WORK/failed$api.png" \
        --screenshot "$((BOARD + 123)):$WORK/chain$api.png" --screenshot "$((BOARD + 318)):$WORK/won$api.png" \
        --screenshot "$((CONTINUE - 22)):$WORK/results$api.png" --screenshot "$((PLAY + 170)):$WORK/out-of-moves$api.png" || return
    order=$(grep -E "^Level loaded: " "$log" | tr '\n' '|')
    [ "$order" = "Level loaded: Start|Level loaded: Map|Level loaded: Board|Level loaded: LevelComplete|Level loaded: Map|Level loaded: Board|Level loaded: LevelFailed|Level loaded: Map|" ] ||
        fail "api $api: the scenes in the order $order"
    problems=$(in_order "$log" "Level loaded: Start" "Level loaded: Map" "Map shows level 0" "Level loaded: Board" \
        "Show screen Hint Popup (HintPopup)" "Hide screen Hint Popup (HintPopup)" "Board: move 3 of 5 used" \
        "GameFlow: the level is won" "Level loaded: LevelComplete" "Show screen Level Results (LevelResultsScreen)" \
        "Hide screen Level Results (LevelResultsScreen)" "Level loaded: Map" "Map shows level 1" \
        "Show screen Level Start (LevelStartScreen)" "Hide screen Level Start (LevelStartScreen)" "Level loaded: Board" \
        "Board: move 1 of 1 used" "Show screen Out Of Moves Popup (OutOfMovesPopup)" "GameFlow: the level is lost" \
        "Hide screen Out Of Moves Popup (OutOfMovesPopup)" "Level loaded: LevelFailed" \
        "Show screen Level Failed (LevelResultsScreen)" "Hide screen Level Failed (LevelResultsScreen)" \
        "Level loaded: Map" "Map shows level 1")
    [ -z "$problems" ] || fail "api $api road: $problems"
    # Nothing is wrong on the whole road: no error line, no missing shader. The game centre is not
    # configured: the one sign-in a frame after start fails with the kit's line, and the bootstrap
    # tells it once as its warning and its breadcrumb.
    problems=$(grep -nE "Debug:LogError|Debug:LogException| not found$" "$log")
    [ -z "$problems" ] || fail "api $api road: error lines: $problems"
    [ "$(grep -cxF "Failed to authenticate local user The game centre service is not configured." "$log")" = 1 ] &&
        [ "$(grep -cxF "Game centre sign-in failed" "$log")" = 2 ] ||
        fail "api $api road: not one failed sign-in of the unconfigured game centre"
    # The introduction: the map at its last page (blue, not the first page's green), all of it
    # shaded but the counters along the top, the settings button not shown yet (the shaded sky).
    # Then the map at its first level: the marker's red on node 0 with its number "1" in dark ink over it, the page's green; the
    # overlay's counters (coins, balance, the two items, the page reward's badge) and its settings
    # button; the characters and cards buttons hidden before the first level is done; the drag down
    # turns the marker to the lower half; released, the drum springs back to its start; after the
    # won level the marker stands on node 1, with the characters and cards buttons shown; the
    # level start popup: its moves (1, white on the blue panel) and its one goal's count over the goal's icon (light red), the
    # second goal icon hidden, the meadow's sky on the theme's picture, the starter character's
    # body and its option's card (its ability icon) on the party picker, and its colour set's icon
    # on the info panel once the picker centred it; its title reads like the results' title,
    # "Level 2: One Move" (the colon's upper dot white). The failed scene says so above its frame:
    # the stroke of "Level failed"'s L in the title's yellow over the shaded backdrop.
    problems=$(python3 "$WORK/colours.py" "$WORK/intro$api.png" 100,560,43,71,113 40,1000,77,113,134 100,1030,77,113,134 \
                   80,40,32,37,22 300,40,28,12,33
               python3 "$WORK/colours.py" "$WORK/map-first$api.png" 295,395,255,51,51 319,420,26,31,77 100,560,77,179,77 \
                   80,40,57,67,40 300,40,51,22,60 470,40,36,36,160 550,40,24,63,160 40,130,18,54,180 \
                   100,1030,21,31,80 320,1048,140,204,242 540,1048,140,204,242
               python3 "$WORK/colours.py" "$WORK/map-turned$api.png" 295,790,255,51,51 318,370,77,179,77
               python3 "$WORK/colours.py" "$WORK/map-back$api.png" 300,250,255,51,51 318,370,77,179,77
               python3 "$WORK/colours.py" "$WORK/map-next$api.png" 395,545,255,51,51 320,1030,36,36,160 540,1030,18,54,180
               python3 "$WORK/colours.py" "$WORK/level-start$api.png" 190,495,255,255,255 450,480,255,153,140 500,480,58,80,160 \
                   320,220,40,90,200 210,1020,240,90,50 120,898,255,230,0 485,1048,230,61,46 \
                   287,79,255,255,255
               python3 "$WORK/colours.py" "$WORK/failed$api.png" 215,150,255,216,76 215,160,255,216,76 320,100,17,8,16)
    [ -z "$problems" ] || fail "api $api pictures: $problems"
    # Nothing of the level's display stands over the board: after the first chain, while its
    # rewards have reached their counters, the fifth column's cells keep their red and the frame
    # beside them its grey, and the middle column's top cell its red; the frame's top border keeps
    # its grey under the theme's middle art too (y 297 to 328); once the level is won, the text
    # "LEVEL COMPLETE" stays inside its banner (x 60 to 580). The party slot's level "1" is light
    # on the starter's portrait while the level is played and on the panel's dark frame once the
    # portrait hides after the win.
    problems=$(python3 "$WORK/colours.py" "$WORK/chain$api.png" 512,376,230,61,46 512,472,230,61,46 \
                   575,420,81,77,78 575,480,81,77,78 320,338,219,58,44 200,305,81,77,78 320,312,81,77,78
               python3 - "$WORK/chain$api.png" "$WORK/won$api.png" <<'PY'
import sys

from PngPixels import pixels

# The level's light gold glyph pixels (not the power's white) around the slot's level label.
for path in sys.argv[1:]:
    rows = pixels(path)[2]
    gold = lambda c: c[0] > 180 and c[1] > 160 and c[0] - c[2] > 80
    n = sum(gold(rows[y][x * 4:x * 4 + 3]) for y in range(896, 926) for x in range(376, 399))
    if n < 10:
        print("%s: the party slot's level shows %d light pixels" % (path.split("/")[-1], n))
PY
               python3 - "$WORK/won$api.png" <<'PY'
import sys

from PngPixels import pixels

rows = pixels(sys.argv[1])[2]
text = lambda x, y: (lambda c: c[0] > 200 and c[1] > 200 and 100 < c[2] < 200)(rows[y][x * 4:x * 4 + 3])
inside = sum(text(x, y) for y in range(400, 545) for x in range(60, 581))
outside = sum(text(x, y) for y in range(400, 545) for x in list(range(0, 60)) + list(range(581, 640)))
if not inside or outside:
    print("won%s: %d pixels of the banner's text inside it and %d outside" % (sys.argv[1][-5], inside, outside))
PY
              )
    [ -z "$problems" ] || fail "api $api the display over the board: $problems"
    # The popups' icons stand out from their blue panels in their own colours: the results' second
    # currency (gold) and two item kinds (cyan, then pink, the colours of the level's flights),
    # and the out-of-moves popup's goal (light red) over its missing count.
    problems=$(python3 "$WORK/colours.py" "$WORK/results$api.png" 280,448,255,204,25 420,448,255,204,25 \
                   280,528,114,229,255 280,608,255,140,229
               python3 "$WORK/colours.py" "$WORK/out-of-moves$api.png" 155,488,255,153,140)
    [ -z "$problems" ] || fail "api $api popup icons: $problems"
    prefs="$user/Library/Preferences/UserDefaults"
    grep -qxF "~Stage.stage" "$prefs" && [ "$(grep -B1 -xF "~Stage.stage" "$prefs" | head -1)" = "I 12 1" ] ||
        fail "api $api: the preferences do not hold stage 1"
    [ "$(grep -B1 -xF "Wallet.CappedBalance" "$prefs" | head -1 | cut -d' ' -f3)" = 9 ] ||
        fail "api $api: the capped balance is not 20 less the costs 5 and 6"

    # Again on the same preferences: the map opens at level 1 without its introduction, the page
    # reward's badge opens its popup, the first level's hint is not offered again.
    api=2
    log="$WORK/again$api.log"
    rm -rf "$user-twice" && cp -r "$user" "$user-twice"
    VANTU_USER_ROOT="$user" run again $api 180 "$WORK/again.input" --screenshot "45:$WORK/again$api.png" \
        --screenshot "170:$WORK/again-board$api.png" || return
    # The same run again on a copy of the same preferences, seconds later on the device's clock:
    # with a fixed frame time the profile's clock moves with the frames, so the map's countdown to
    # the next life (a life is spent and not yet back) and the level the run spends another on
    # show the same pictures.
    VANTU_USER_ROOT="$user-twice" run again-twice $api 180 "$WORK/again.input" --screenshot "45:$WORK/again-twice$api.png" \
        --screenshot "170:$WORK/again-twice-board$api.png" || return
    for picture in again again-board; do
        cmp -s "$WORK/$picture$api.png" "$WORK/${picture/again/again-twice}$api.png" ||
            fail "api $api second run: $picture$api.png differs between two runs of one road"
    done
    problems=$(in_order "$log" "Level loaded: Start" "Level loaded: Map" "Map shows level 1" \
        "Show screen PageReward Popup (PageRewardPopup)" "Hide screen PageReward Popup (PageRewardPopup)" \
        "Level loaded: Board" "Board: placed Red at (4, 4)")
    [ -z "$problems" ] || fail "api $api second run: $problems"
    grep -qxF "Show screen Hint Popup (HintPopup)" "$log" && fail "api $api second run: the hint was shown again"
    # No introduction: at once the sky unshaded and the settings, characters and cards buttons.
    problems=$(python3 "$WORK/colours.py" "$WORK/again$api.png" 40,1000,140,204,242 100,1030,21,31,80 320,1030,36,36,160 \
                   540,1030,18,54,180)
    [ -z "$problems" ] || fail "api $api second run: $problems"

    # The same preferences a few levels on: at level 3 its node opens the gate (one character
    # owned, the required count: open for free), at level 5 its node says coming soon (four
    # levels are released).
    for reached in 2 4; do
        rm -rf "$user-$reached" && cp -r "$user" "$user-$reached"
        sed -i "$(grep -nxF "~Stage.stage" "$user-$reached/Library/Preferences/UserDefaults" | cut -d: -f1 | awk '{print $1 - 1}')s/.*/I 12 $reached/" \
            "$user-$reached/Library/Preferences/UserDefaults"
    done
    log="$WORK/gate$api.log"
    VANTU_USER_ROOT="$user-2" run gate $api 200 "$WORK/gate.input" --screenshot "90:$WORK/gate-map$api.png" \
        --screenshot "190:$WORK/gate$api.png" || return
    problems=$(in_order "$log" "Level loaded: Map" "Map shows level 2" "Show screen Level Gate (LevelGateScreen)")
    [ -z "$problems" ] || fail "api $api gate: $problems"
    # Before it, the map at level 2: the passed level 1's number "2" in dark ink on its node's
    # decoration, at the centre of the node's face. Then the gate's free way (green) and the
    # count's met mark.
    problems=$(python3 "$WORK/colours.py" "$WORK/gate-map$api.png" 416,374,26,31,77
               python3 "$WORK/colours.py" "$WORK/gate$api.png" 110,745,10,50,38 550,448,12,63,40)
    [ -z "$problems" ] || fail "api $api gate picture: $problems"
    log="$WORK/soon$api.log"
    VANTU_USER_ROOT="$user-4" run soon $api 230 "$WORK/soon.input" || return
    problems=$(in_order "$log" "Level loaded: Map" "Map shows level 4" "Show screen Coming Soon (PlainPopup)" \
        "Hide screen Coming Soon (PlainPopup)")
    [ -z "$problems" ] || fail "api $api coming soon: $problems"

    # The same preferences at level 1: its node opens the level start popup, and a drag up on the
    # party picker brings the unowned character's silhouette under the starter; released, the
    # picker springs back to the starter (the unowned one is never kept) and the party is saved
    # as the picker comes to rest, after its first centring and again after the drag.
    rm -rf "$user-party" && cp -r "$user" "$user-party"
    { tap $START 160 384; tap 80 205 285; echo "130 touch began 0 105 494"
      for i in 1 2 3 4 5 6; do echo "$((130 + 2 * i)) touch moved 0 105 $((494 - 14 * i))"; done
      echo "160 touch ended 0 105 410"; } >"$WORK/party.input"
    log="$WORK/party$api.log"
    VANTU_USER_ROOT="$user-party" run party $api 270 "$WORK/party.input" --screenshot "150:$WORK/party-drag$api.png" \
        --screenshot "260:$WORK/party-rest$api.png" || return
    problems=$(in_order "$log" "Map shows level 1" "Show screen Level Start (LevelStartScreen)"
               python3 "$WORK/colours.py" "$WORK/party-drag$api.png" 210,1060,96,93,79
               python3 "$WORK/colours.py" "$WORK/party-rest$api.png" 210,1020,240,90,50 210,1060,240,90,50)
    [ "$(grep -c "Game.LevelStartScreen:SaveProfile()" "$log")" -ge 2 ] || problems="$problems the party was not saved at rest"
    [ -z "$problems" ] || fail "api $api party picker: $problems"

    # The same preferences with 3 lives, too few for level 1's 6: the level start popup's play
    # opens the refill popup, with the start screen's party portrait no longer drawn over it
    # (at (135, 920) the popup's panel, not the portrait's yellow) and the refill button's price the
    # fallback text "Buy" (its B's stroke white) where no store knows a price; the refill, with no
    # store, fails and says so in the catalogue's message (the P of "Purchase failed", white on the
    # popup's blue).
    rm -rf "$user-low" && cp -r "$user" "$user-low"
    balance=$(grep -nxF "Wallet.CappedBalance" "$user-low/Library/Preferences/UserDefaults" | cut -d: -f1)
    sed -i "$((balance - 1))s/ [0-9]*$/ 3/" "$user-low/Library/Preferences/UserDefaults"
    { tap $START 160 384; tap 120 205 285; tap 180 160 409; tap 250 160 339; } >"$WORK/low.input"
    log="$WORK/low$api.log"
    VANTU_USER_ROOT="$user-low" run low $api 330 "$WORK/low.input" --screenshot "230:$WORK/low-refill$api.png" \
        --screenshot "320:$WORK/low-failed$api.png" || return
    problems=$(in_order "$log" "Map shows level 1" "Show screen Level Start (LevelStartScreen)" \
                   "Show screen Refill Popup (RefillPopup)" "Show screen Message Popup (MessagePopup)"
               grep -nE "No popup to open|No message " "$log"
               python3 "$WORK/colours.py" "$WORK/low-refill$api.png" 135,920,57,83,160 296,680,255,255,255
               python3 "$WORK/colours.py" "$WORK/low-failed$api.png" 212,280,255,255,255)
    [ -z "$problems" ] || fail "api $api too few lives: $problems"

    # A pinch on level 0's node (two fingers down together, moved 24 points apart, lifted) with
    # lives for its cost of 5 is no tap: no level loads, no popup opens and the balance stays.
    rm -rf "$user-pinch" && cp -r "$user" "$user-pinch"
    sed -i "$((balance - 1))s/ [0-9]*$/ 9/" "$user-pinch/Library/Preferences/UserDefaults"
    { tap $START 160 384; echo "120 touch began 0 160 163"; echo "120 touch began 1 166 163"
      for i in 1 2; do echo "$((120 + 2 * i)) touch moved 0 $((160 - 6 * i)) 163"; echo "$((120 + 2 * i)) touch moved 1 $((166 + 6 * i)) 163"; done
      echo "126 touch ended 0 148 163"; echo "126 touch ended 1 178 163"; } >"$WORK/pinch.input"
    log="$WORK/pinch$api.log"
    lives() { grep -B1 -xF "Wallet.CappedBalance" "$1/Library/Preferences/UserDefaults" | head -1 | cut -d' ' -f3; }
    before=$(lives "$user-pinch")
    VANTU_USER_ROOT="$user-pinch" run pinch $api 200 "$WORK/pinch.input" || return
    grep -qE "^(Level loaded: Board|Show screen )" "$log" && fail "api $api pinch: a level or a popup opened"
    [ "$(lives "$user-pinch")" = "$before" ] || fail "api $api pinch: the balance went from $before to $(lives "$user-pinch")"

    # An English device, fresh preferences: the notice stands over the start screen.
    log="$WORK/notice$api.log"
    VANTU_DEVICE_LANGUAGE=en VANTU_USER_ROOT="$WORK/user-notice-$api" run notice $api 110 "$WORK/notice.input" \
        --screenshot "55:$WORK/notice$api.png" || return
    problems=$(in_order "$log" "The device's language is English" "The first language is English" "Level loaded: Start" \
        "Show screen Message Popup (MessagePopup)" "Hide screen Message Popup (MessagePopup)" "Level loaded: Map")
    [ -z "$problems" ] || fail "api $api English device: $problems"
    # The notice's button.
    problems=$(python3 "$WORK/colours.py" "$WORK/notice$api.png" 320,760,18,54,180)
    [ -z "$problems" ] || fail "api $api English device: the notice: $problems"

    # A French device and a Spanish one (whose texts the content does not have: it keeps the
    # English ones), fresh preferences, no notice: the start button's caption is a text of the
    # language, so the two captions differ.
    for language in fr es; do
        VANTU_DEVICE_LANGUAGE=$language VANTU_USER_ROOT="$WORK/user-$language-$api" run start-$language $api 20 \
            "$WORK/notice.input" --screenshot "15:$WORK/start-$language$api.png" || return
    done
    # The preferences keep only a language whose texts loaded: French for the French device, and
    # English for the Spanish one, whose run showed the English texts; both first starts are done.
    for kept in fr:French es:English; do
        prefs="$WORK/user-${kept%%:*}-$api/Library/Preferences/UserDefaults"
        value=${kept#*:}
        [ "$(grep -B1 -xF "Language$value" "$prefs" | head -1)" = "S 8 ${#value}" ] &&
            [ "$(grep -B1 -xF "LanguageChosen" "$prefs" | head -1)" = "I 14 1" ] ||
            fail "api $api ${kept%%:*} device: the preferences do not keep the language $value as chosen"
    done
    if ! python3 - "$WORK/start-fr$api.png" "$WORK/start-es$api.png" <<'PY'
import sys

from PngPixels import pixels

# The caption's light pixels inside the start button (x 170 to 470, y 718 to 818).
def caption(path):
    rows = pixels(path)[2]
    return set((x, y) for y in range(718, 818) for x in range(170, 470) if min(rows[y][x * 4:x * 4 + 3]) > 200)
french, spanish = caption(sys.argv[1]), caption(sys.argv[2])
sys.exit(0 if french and spanish and french != spanish else 1)
PY
    then
        fail "api $api French device: the start button's caption is not translated"
    fi
}
scenarios
[ $failures = 0 ] && echo "ok   api 3: start, map, drag, won, results, map at level 1, level start, lost, failed, map; api 2: again; the party picker; too few lives; a pinch; the notice; the start in French"
echo "$failures failed"
[ "$failures" = 0 ]
