# Shared by ./play and ./test, which set $root first.

# Installs what is missing of packages.txt: all of it for "test", the part above "[test]" otherwise.
install_packages() {
    local until='/\[test\]/q' missing=() package sudo=()
    [ "$1" = test ] && until=''
    for package in $(sed -e "$until" "$root/packages.txt" | sed 's/#.*//'); do
        dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} = 0 ] && return

    if ! command -v apt-get >/dev/null; then
        echo "This is not Debian, so nothing is installed: see packages.txt for what the build needs." >&2
        return
    fi
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" != 0 ]; then
        echo "That needs administrator rights, so sudo may ask for your password."
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    # Paths relative to the checkout, so that every clone of it shares one cache (tools/cached-compile does the same
    # for the precompiled headers).
    export CCACHE_BASEDIR="$root"
    # Debug info then names the build folder of whichever clone compiled first, which only a debugger sees.
    export CCACHE_NOHASHDIR=1
    [ -f "$root/build/$preset/build.ninja" ] || cmake -S "$root" --preset "$preset" --log-level=WARNING >/dev/null
    ninja -C "$root/build/$preset" ${PELORIN_JOBS:+-j "$PELORIN_JOBS"} "$@"
}
