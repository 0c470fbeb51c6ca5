# Sourced by the player tests that run many variants of one game. A variant differs from the
# game in a few serialized files' sources; the content tool builds one such file alone to the
# same bytes as within a build of the whole folder, so the whole build (most of a minute of the
# tool under the sanitizers) is paid once and each variant builds only what it changed.
# content_variant TOOL MANAGED SOURCES DATA VARIANT OUT: OUT becomes DATA (the tool's build of
# the folder SOURCES with the assemblies of MANAGED) with each serialized file whose source in
# the folder VARIANT differs from, or is not in, SOURCES built again from VARIANT. Any other
# change (a texture, a shader, a serialized file's source removed) builds VARIANT whole. Either
# way OUT holds the folders DATA holds (its Managed folder). The tool's errors go to OUT.log;
# status 1 when it failed.
content_variant() {
    local tool=$1 managed=$2 sources=$3 data=$4 variant=$5 out=$6 file name whole=
    local -a changed=()
    while IFS= read -r -d '' file; do
        name=${file#"$variant"/}
        cmp -s "$file" "$sources/$name" && continue
        if [[ $name == */* || $name != *.json ]]; then whole=1; fi
        changed+=("$name")
    done < <(find "$variant" -type f -print0)
    for file in "$sources"/*.json; do
        [ -e "$variant/${file##*/}" ] || whole=1
    done
    rm -rf "$out" && mkdir -p "$(dirname "$out")"
    if [ -n "$whole" ]; then
        "$tool" build "$variant" "$out" --managed "$managed" >/dev/null 2>"$out.log" || return 1
        for file in "$data"/*/; do
            [ -d "$file" ] && cp -r "$file" "$out/"
        done
        return 0
    fi
    cp -r "$data" "$out" || return
    for name in "${changed[@]}"; do
        "$tool" build "$variant/$name" "$out/${name%.json}" --managed "$managed" >/dev/null 2>>"$out.log" || return 1
    done
}
