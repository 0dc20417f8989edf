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

# The help comes with the program: the installed window finds it with no source tree around
# and puts its copy in the temporary folder at start-up.
helptmp="$scratch/tmp"
mkdir -p "$helptmp"
TMPDIR="$helptmp" QT_QPA_PLATFORM=offscreen "$prefix/bin/tavrel" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do
    [ -s "$helptmp/tavrel.html" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
cmp -s "$helptmp/tavrel.html" "$TAVREL_SOURCE_DIR/resources/tavrel.html" ||
    fail "the installed program did not find its help"
echo "$mode installation under $prefix works"
