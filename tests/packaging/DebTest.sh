#!/usr/bin/env bash
# The Debian package: its name, fields, computed dependencies and contents, what lintian says
# of it, and that it unpacks into a working installation.
#   DebTest.sh            builds the package with CPack into a scratch folder, then checks it
#   DebTest.sh FILE.deb   checks a package already built (scripts/package.sh does this)
. "$(dirname "$0")/common.sh"
arch=$(dpkg --print-architecture)
name="tavrel_${TAVREL_VERSION}_${arch}.deb"
if [ $# -ge 1 ]; then
    deb="$1"
else
    (cd "$TAVREL_BINARY_DIR" && cpack -G DEB -B "$scratch/cpack" > "$scratch/cpack.log" 2>&1) ||
        { cat "$scratch/cpack.log" >&2; fail "cpack"; }
    deb="$scratch/cpack/$name"
fi
[ -f "$deb" ] || fail "no package $deb"
[ "$(basename "$deb")" = "$name" ] || fail "the package is named $(basename "$deb"), not $name"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tavrel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$TAVREL_VERSION" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
grep -q '<.*@.*>' <<< "$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
summary=$(xmllint --xpath 'string(/component/summary[not(@xml:lang)])' \
    "$TAVREL_BINARY_DIR/packaging/$TAVREL_APP_ID.metainfo.xml")
[ "$(field Description | head -n 1)" = "$summary" ] ||
    fail "the description '$(field Description | head -n 1)' is not the metainfo summary"

# Dependencies come from dpkg-shlibdeps, so they name the Qt 6 libraries with versions.
depends=$(field Depends)
depends_names=$(sed 's/, /\n/g' <<< "$depends" | awk '{print $1}')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
    libqt6svg6 qt6-qpa-plugins; do
    grep -qxF "$lib" <<< "$depends_names" || fail "Depends lacks $lib: $depends"
done
grep -qE 'libqt6core6 \(>= 6' <<< "$depends" || fail "Depends has no computed Qt version: $depends"
# Qt's own translations make its dialogs German for a German class.
grep -q "qt6-translations-l10n" <<< "$(field Recommends)" ||
    fail "Recommends lacks qt6-translations-l10n: $(field Recommends)"

# What a distribution runs on a package: no error, no warning. (Lintian reads no network.)
lintian_out=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) ||
    fail "lintian: $lintian_out"
grep -E '^[EW]: ' <<< "$lintian_out" && fail "lintian reports errors or warnings"

# Every installed file, under /usr.
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
while read -r f; do
    grep -qxF ".$f" <<< "$contents" || fail "the package lacks $f"
done < <(installed_files /usr)

# Caches belong to the machine the package lands on, never to the package.
grep -E '/(mime\.cache|mimeinfo\.cache|icon-theme\.cache)$|/share/mime/[^p]' <<< "$contents" &&
    fail "the package holds a cache of the machine it was built on"

# Unpacked into an empty root, the package is a working installation.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
export XDG_DATA_DIRS="$root/usr/share:/usr/share"
check_installation "$root/usr" refresh /usr
echo "$name: $(field Depends)"
