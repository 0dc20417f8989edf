#!/usr/bin/env bash
# Keeps the way to a browser build open: compiles every computing layer (text, model, files,
# analysis, and protocols where present) with emscripten's em++ into a small probe
# (tests/wasm/ComputingProbe.cpp), runs its golden scenario under Node, and compares what it
# wrote (every Vm, the saved recording, the formatted texts) byte for byte with the same probe
# built natively. Exit status 0 only when all are identical. Installs emscripten and Node if
# missing. Not part of scripts/test.sh: the toolchain is large.
# Usage: scripts/wasm-check.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" emscripten nodejs

work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-wasm.XXXXXX")"
trap 'rm -rf "$work"' EXIT

layers=()
for layer in text model files analysis protocols; do
    [ -d "$root/$layer" ] && layers+=("$layer")
done
sources=("$root/tests/wasm/ComputingProbe.cpp")
includes=()
for layer in "${layers[@]}"; do
    sources+=("$root/$layer"/*.cpp)
    includes+=(-I "$root/$layer")
done
# Header-only libraries the layers may use (Eigen for the fits, xxHash).
[ -d /usr/include/eigen3 ] && includes+=(-I /usr/include/eigen3)
flags=(-std=c++20 -O2 -Wall -Wextra "${includes[@]}")

echo "Layers: ${layers[*]}"
g++ "${flags[@]}" "${sources[@]}" -o "$work/probe-native"

# Debian's emscripten runs its optimiser with the system's Node, which finds its modules only
# through NODE_PATH; the module is loaded synchronously under Node and reaches the real files.
export NODE_PATH=/usr/share/nodejs
em++ "${flags[@]}" -fexceptions -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 \
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 "${sources[@]}" -o "$work/probe.js"

mkdir -p "$work/native" "$work/wasm"
native_start=$(date +%s.%N)
"$work/probe-native" "$work/native"
native_end=$(date +%s.%N)
node "$work/probe.js" "$work/wasm"
wasm_end=$(date +%s.%N)

status=0
for f in vm.bin recording.tvl texts.txt; do
    if cmp -s "$work/native/$f" "$work/wasm/$f"; then
        echo "identical: $f ($(stat -c %s "$work/native/$f") bytes)"
    else
        echo "DIFFERENT: $f" >&2
        cmp "$work/native/$f" "$work/wasm/$f" >&2 || true
        [ "$f" = texts.txt ] && diff "$work/native/$f" "$work/wasm/$f" | head -20 >&2
        status=1
    fi
done
awk -v n="$native_start" -v e="$native_end" -v w="$wasm_end" \
    'BEGIN { printf "time: native %.2f s, Node %.2f s (with start-up)\n", e - n, w - e }'
exit $status
