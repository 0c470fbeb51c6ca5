#!/usr/bin/env bash
# The default game's content built once for the player tests that play it or a variant of it
# (tests/DefaultGame.sh): DATA, with DATA.built naming the sources and the assemblies.
# Usage: DefaultGameContent.sh CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER DATA
set -uo pipefail
TOOL=$1 SOURCES=$(cd "$2" && pwd) MANAGED=$(cd "$3" && pwd) DATA=$4
rm -rf "$DATA" "$DATA.built" && mkdir -p "$(dirname "$DATA")"
"$TOOL" build "$SOURCES" "$DATA" --managed "$MANAGED" >/dev/null 2>"$DATA.log" ||
    { echo "FAIL: content tool"; cat "$DATA.log"; exit 1; }
echo "$SOURCES|$MANAGED" >"$DATA.built"
echo "ok   the default game built"
