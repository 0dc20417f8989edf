#!/usr/bin/env bash
# Builds the Debian package build/tavrel_<version>_<arch>.deb (installs what is missing and
# builds first, with Debian's hardening flags), then checks its fields, computed dependencies,
# contents and what lintian says.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" -DTAVREL_HARDENING=ON
cd "$root/build"
cpack -G DEB
# The application id, version and paths as the build knows them.
. "$root/build/tests/packaging/packaging-env.sh"
deb="$root/build/tavrel_${TAVREL_VERSION}_$(dpkg --print-architecture).deb"
bash "$root/tests/packaging/DebTest.sh" "$deb"
echo "Package: $deb"
