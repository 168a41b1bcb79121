#!/bin/sh
# Two clones of a small project, each in a folder of its own, compile a precompiled header and a file that uses it, as
# the build does, through the compiler launcher. The second clone's file must come from the cache.
# Usage: shared-cache.sh LAUNCHER
set -eu

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/cache" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
unset CCACHE_DISABLE CCACHE_RECACHE

hits() {
    ccache --print-stats | awk '$1 ~ /^(direct|preprocessed)_cache_hit$/ { n += $2 } END { print n + 0 }'
}

for clone in first second; do
    root="$work/$clone"
    mkdir -p "$root/build"
    printf '#pragma once\n#include <string>\ninline std::string Greeting() { return "hello"; }\n' >"$root/Common.h"
    printf '#include "Common.h"\n' >"$root/build/pch.hxx"
    : >"$root/build/pch.hxx.cxx"
    printf 'int Length() { return static_cast<int>(Greeting().size()); }\n' >"$root/Use.cpp"
    export CCACHE_BASEDIR="$root"
    cd "$root/build"
    "$1" clang++ -I"$root" -std=c++20 -Xclang -fno-pch-timestamp -Xclang -emit-pch -Xclang -include \
        -Xclang "$root/build/pch.hxx" -x c++-header -MD -MT pch.hxx.pch -MF pch.hxx.pch.d -o pch.hxx.pch \
        -c "$root/build/pch.hxx.cxx"
    ccache -z >/dev/null
    "$1" clang++ -I"$root" -std=c++20 -Xclang -fno-pch-timestamp -Xclang -include-pch -Xclang "$root/build/pch.hxx.pch" \
        -Xclang -include -Xclang "$root/build/pch.hxx" -MD -MT Use.o -MF Use.o.d -o Use.o -c "$root/Use.cpp"
done

if [ "$(hits)" != 1 ]; then
    echo "the second clone compiled again what the first had cached"
    exit 1
fi
