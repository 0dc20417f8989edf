#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, if any is missing,
# and any further packages named as arguments (scripts/fuzz.sh asks for clang this way).
# Works as root or as a user with sudo, with no standard input.
set -euo pipefail
# Qt Charts draws the protocols' plots; its CMake package needs Qt OpenGL's, which qt6-base-dev
# does not bring.
packages=(g++ cmake ninja-build qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
          fonts-liberation2 fonts-dejavu-core poppler-utils
          # the Debian package and the checks of what the desktop reads
          dpkg-dev desktop-file-utils appstream shared-mime-info libglib2.0-bin
          libxml2-utils groff-base bsdextrautils
          # Qt Linguist tools, for the translations; Qt's own translations of its dialogs
          qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
          # what a distribution checks a package with
          lintian
          # Levenberg-Marquardt for the concentration-response fits (header-only)
          libeigen3-dev
          # the stable hash of per-student nerves (header-only)
          libxxhash-dev
          "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  # Ask for a password only where somebody can type it.
  if [ -t 0 ]; then sudo="sudo"; else sudo="sudo -n"; fi
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
