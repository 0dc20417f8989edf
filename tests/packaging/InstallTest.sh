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
    check_installation "$prefix" refresh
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
echo "$mode installation under $prefix works"
