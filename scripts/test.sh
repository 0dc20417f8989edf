#!/usr/bin/env bash
# Set-up and test: installs what is missing, builds, and runs every test headless. Then builds
# the layers without a GUI and their tests once more in build-asan/ under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs those too; last, the browser check (scripts/wasm-check.sh)
# builds the plain layers with emscripten and compares what they write with the native build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" < /dev/null)

echo "Sanitized run of the layers without a GUI (build-asan/)"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVREL_CORE_ONLY=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  > /dev/null
cmake --build "$root/build-asan" -j "$(nproc)"
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1"
(cd "$root/build-asan" && ctest --output-on-failure -j "$(nproc)" < /dev/null)

echo "Browser check: the plain layers built with emscripten, run under Node"
"$root/scripts/wasm-check.sh"
