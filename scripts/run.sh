#!/usr/bin/env bash
# Set-up and run: installs what is missing, builds, and starts the program. Without a display it
# runs the demonstration script headless and says where the files went. Arguments are passed on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
exe="$root/build/app/tavrel"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  out="${TAVREL_OUT:-$root/out}"
  mkdir -p "$out"
  echo "No display found: running the demonstration script headless."
  cd "$out"
  exec "$exe" --run "$root/resources/demo.tvs"
fi
exec "$exe" "$@"
