#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (Release with debug info).
# Arguments are passed to the configuration (scripts/package.sh adds -DTAVREL_HARDENING=ON).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
cmake --build "$root/build" -j "$(nproc)"
