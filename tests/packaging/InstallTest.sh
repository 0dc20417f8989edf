#!/usr/bin/env bash
# Installs the build into a scratch folder and checks that the installation works on its own.
#   InstallTest.sh system   DESTDIR=<scratch>/root cmake --install --prefix /usr, as a package
#   InstallTest.sh user     cmake --install --prefix ~/.local, without administrator rights
. "$(dirname "$0")/common.sh"
mode="${1:?system or user}"
case "$mode" in
system)
    root="$scratch/root"
    DESTDIR="$root" cmake --install "$TAVREL_BINARY_DIR" --prefix /usr > /dev/null
    prefix="$root/usr"
    export XDG_DATA_DIRS="$prefix/share:/usr/share"
    ;;
user)
    prefix="$HOME/.local"
    cmake --install "$TAVREL_BINARY_DIR" --prefix "$prefix" > /dev/null
    # What the desktop reads by default for a user: ~/.local/share before the system folders.
    [ "$XDG_DATA_HOME" = "$prefix/share" ] || fail "XDG_DATA_HOME is not ~/.local/share"
    export XDG_DATA_DIRS="/usr/share"
    ;;
*) fail "unknown mode $mode" ;;
esac
if [ "$mode" = system ]; then
    check_installation "$prefix" refresh /usr
else
    check_installation "$prefix"
fi

# The help is compiled into the program (its window test shows it from the resources), so the
# installed program needs no file beside it and, running with no source tree around, writes
# nothing to the shared temporary folder; without a close it keeps no settings either.
scratchtmp="$scratch/tmp"
scratchconfig="$scratch/config"
mkdir -p "$scratchtmp" "$scratchconfig"
TMPDIR="$scratchtmp" XDG_CONFIG_HOME="$scratchconfig" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/tavrel" > /dev/null 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2> /dev/null || fail "the installed program did not keep running"
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
[ -z "$(ls -A "$scratchtmp")" ] || fail "the installed program wrote to the temporary folder: $(ls -A "$scratchtmp")"
# Removal as the README describes it: the files the installation lists, then the caches it
# refreshed. Only the folders are left.
if [ "$mode" = user ]; then
    xargs -d '\n' rm -f < "$TAVREL_BINARY_DIR/install_manifest.txt"
    update-desktop-database "$prefix/share/applications"
    update-mime-database "$prefix/share/mime"
    left=$(find "$prefix" -type f ! -path "$prefix/share/mime/*" ! -name mimeinfo.cache)
    [ -z "$left" ] || fail "left after removal: $left"
    [ ! -e "$prefix/share/mime/packages/$TAVREL_APP_ID.xml" ] || fail "the MIME type is left"
    grep -q "$TAVREL_MIME_TYPE" "$prefix/share/applications/mimeinfo.cache" 2>/dev/null &&
        fail "the file type still opens with the removed program"
    [ -z "$(content_type "$scratch/recordings/renamed.dat" | grep -F "$TAVREL_MIME_TYPE")" ] ||
        fail "recordings are still known after removal"
fi
echo "$mode installation under $prefix works"
