# Sourced by the player tests that run the game's scripts with scripts of their own.
# game_assembly MANAGED GAME_SOURCES SCRIPTS OUT: copies the engine's assemblies from MANAGED
# into OUT and compiles the game's sources (every folder below GAME_SOURCES) with the .cs files
# of SCRIPTS into OUT/Game.dll; a failed compile prints the compiler's lines and exits 1.
game_assembly() {
    local managed=$1 game=$2 scripts=$3 out=$4
    cp "$managed/VantuEngine.dll" "$managed/Glidebone_Runtime.dll" "$managed/UIToolkit.dll" \
        "$managed/TextMesh.dll" "$out/"
    mcs -nologo -target:library -r:"$out/VantuEngine.dll" -r:"$out/Glidebone_Runtime.dll" \
        -r:"$out/UIToolkit.dll" -r:"$out/TextMesh.dll" -out:"$out/Game.dll" \
        $(find "$game" -name '*.cs' | sort) "$scripts"/*.cs >"$out/mcs.log" 2>&1 ||
        { cat "$out/mcs.log"; exit 1; }
    rm -f "$out/mcs.log"
}
