# Sourced by the player tests that play the default game or a variant of it. The suite builds the
# default game once (the DefaultGameContent fixture), and VANTU_DEFAULT_GAME_DATA names that data
# folder; its ".built" file beside it holds the sources and the assemblies it was built from.
# game_data TOOL SOURCES MANAGED OUT LOG: OUT becomes the tool's build of the folder SOURCES with
# the assemblies of MANAGED. With the shared build's assemblies, or copies of them with a Game.dll
# that adds scripts of a test to the game's (tests/GameAssembly.sh: the game's own classes, and so
# the default objects' fields, are laid out as in the shared build), the shared data is copied and
# only the serialized files whose sources SOURCES changed are built again (see content_variant);
# otherwise, or without a shared build, SOURCES is built whole. The tool's errors go to LOG;
# status 1 when it failed. Sourcing this file gives content_variant too.
source "$(dirname "${BASH_SOURCE[0]}")/ContentVariant.sh"
# same_engine_assemblies SHARED MANAGED: MANAGED holds the same assemblies as SHARED, Game.dll aside.
same_engine_assemblies() {
    local name
    [ -f "$2/Game.dll" ] || return 1
    for name in VantuEngine Glidebone_Runtime UIToolkit TextMesh; do
        cmp -s "$1/$name.dll" "$2/$name.dll" || return 1
    done
}
game_data() {
    local tool=$1 sources=$2 managed=$3 out=$4 log=$5 base=${VANTU_DEFAULT_GAME_DATA:-} built=
    [ -n "$base" ] && [ -f "$base.built" ] && built=$(cat "$base.built")
    if [ -n "$built" ] && same_engine_assemblies "${built#*|}" "$managed"; then
        content_variant "$tool" "$managed" "${built%%|*}" "$base" "$sources" "$out"
        local status=$?
        cp "$out.log" "$log" 2>/dev/null
        rm -f "$out.log"
        return $status
    fi
    rm -rf "$out"
    "$tool" build "$sources" "$out" --managed "$managed" >/dev/null 2>"$log"
}
