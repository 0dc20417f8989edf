#!/usr/bin/env bash
# Keeps the way to a browser build open: compiles every plain layer (text, model, files,
# analysis, protocols, recorder, student) with emscripten's em++ into a small probe
# (tests/wasm/*Probe.cpp), runs its golden scenario under Node, and compares what it wrote
# (every Vm, the saved recordings, a recording loaded from bytes and saved again, every
# protocol's summary and table, the formatted texts) byte for byte with the same probe built
# natively. Exit status 0 only when all are identical. Installs emscripten and Node if missing;
# scripts/test.sh runs it after the build.
# Usage: scripts/wasm-check.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" emscripten nodejs libeigen3-dev libxxhash-dev

work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-wasm.XXXXXX")"
trap 'rm -rf "$work"' EXIT

layers=()
for layer in text model files analysis protocols recorder student; do
    [ -d "$root/$layer" ] && layers+=("$layer")
done
sources=("$root"/tests/wasm/*Probe.cpp)
includes=()
for layer in "${layers[@]}"; do
    sources+=("$root/$layer"/*.cpp)
    includes+=(-I "$root/$layer")
done
# Header-only libraries the layers may use (Eigen for the fits, xxHash), each from a folder of
# its own: em++ must not see the rest of the system's headers.
mkdir -p "$work/include"
[ -f /usr/include/xxhash.h ] && ln -s /usr/include/xxhash.h "$work/include/xxhash.h"
includes+=(-I "$work/include")
[ -d /usr/include/eigen3 ] && includes+=(-I /usr/include/eigen3)
flags=(-std=c++20 -O2 -Wall -Wextra "${includes[@]}")

echo "Layers: ${layers[*]}"
# Each source compiled on its own, two at a time, then linked.
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2
compile() { # compiler object-folder extra-flags... -- sources...
    local cc="$1" out="$2"
    shift 2
    local extra=()
    while [ "$1" != "--" ]; do extra+=("$1"); shift; done
    shift
    mkdir -p "$out"
    local running=0 source
    for source in "$@"; do
        if [ "$running" -ge "$jobs" ]; then
            wait -n
            running=$((running - 1))
        fi
        "$cc" "${flags[@]}" "${extra[@]}" -c "$source" \
            -o "$out/$(basename "$(dirname "$source")")_$(basename "$source" .cpp).o" &
        running=$((running + 1))
    done
    while [ "$running" -gt 0 ]; do
        wait -n
        running=$((running - 1))
    done
}
compile g++ "$work/obj-native" -- "${sources[@]}"
g++ "$work"/obj-native/*.o -o "$work/probe-native"

# Debian's emscripten runs its optimiser with the system's Node, which finds its modules only
# through NODE_PATH; the module is loaded synchronously under Node and reaches the real files.
export NODE_PATH=/usr/share/nodejs
compile em++ "$work/obj-wasm" -fexceptions -- "${sources[@]}"
em++ -fexceptions -O2 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 \
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 "$work"/obj-wasm/*.o -o "$work/probe.js"

mkdir -p "$work/native" "$work/wasm"
# A class made by the desktop program, when it is built: each probe records a session of one of
# its students, and the desktop must replay what the browser's build recorded.
tavrel="${TAVREL_EXE:-$root/build/app/tavrel}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
class=()
files=(vm.bin recording.tvl texts.txt session.tvl reloaded.tvl protocols.txt)
if [ -x "$tavrel" ]; then
    "$tavrel" --make-class Lab --seed 5 --unknowns 4 --out "$work" > /dev/null
    class=("$work/Lab.tvclass" S017)
    files+=(class.tvl)
else
    echo "no desktop program at $tavrel: the class session is not checked"
fi
native_start=$(date +%s.%N)
"$work/probe-native" "$work/native" "${class[@]}"
native_end=$(date +%s.%N)
node "$work/probe.js" "$work/wasm" "${class[@]}"
wasm_end=$(date +%s.%N)

status=0
for f in "${files[@]}"; do
    if cmp -s "$work/native/$f" "$work/wasm/$f"; then
        echo "identical: $f ($(stat -c %s "$work/native/$f") bytes)"
    else
        echo "DIFFERENT: $f" >&2
        cmp "$work/native/$f" "$work/wasm/$f" >&2 || true
        [ "$f" = texts.txt ] && diff "$work/native/$f" "$work/wasm/$f" | head -20 >&2
        status=1
    fi
done
if [ ${#class[@]} -gt 0 ]; then
    if (cd "$work/wasm" && "$tavrel" --replay class.tvl); then
        echo "the desktop replays the browser build's class session exactly"
    else
        echo "the desktop does not replay the browser build's class session" >&2
        status=1
    fi
fi
awk -v n="$native_start" -v e="$native_end" -v w="$wasm_end" \
    'BEGIN { printf "time: native %.2f s, Node %.2f s (with start-up)\n", e - n, w - e }'
exit $status
