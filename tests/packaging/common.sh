# Shared by the packaging tests: settings from CTest's environment, a private scratch folder,
# and the checks that every installation (DESTDIR, per-user prefix, unpacked .deb) must pass.
set -euo pipefail

: "${TAVREL_EXE:?}" "${TAVREL_SOURCE_DIR:?}" "${TAVREL_BINARY_DIR:?}" "${TAVREL_APP_ID:?}"
: "${TAVREL_MIME_TYPE:?}" "${TAVREL_VERSION:?}"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A scratch folder removed on exit; HOME and the XDG folders point into it, so nothing the
# tests run reads or writes the user's own desktop settings.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-packaging.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

ICON_SIZES=(16 32 48 64 128 256)

# The files an installation under PREFIX (a folder of this machine) must have.
installed_files() {
    local prefix="$1"
    echo "$prefix/bin/tavrel"
    echo "$prefix/share/applications/$TAVREL_APP_ID.desktop"
    echo "$prefix/share/mime/packages/$TAVREL_APP_ID.xml"
    echo "$prefix/share/icons/hicolor/scalable/apps/$TAVREL_APP_ID.svg"
    local s
    for s in "${ICON_SIZES[@]}"; do
        echo "$prefix/share/icons/hicolor/${s}x${s}/apps/$TAVREL_APP_ID.png"
    done
    echo "$prefix/share/metainfo/$TAVREL_APP_ID.metainfo.xml"
    echo "$prefix/share/man/man1/tavrel.1"
}

# Width and height of a PNG, from its IHDR chunk.
png_size() {
    local w h
    w=$(od -An -tu4 --endian=big -j16 -N4 "$1" | tr -d ' ')
    h=$(od -An -tu4 --endian=big -j20 -N4 "$1" | tr -d ' ')
    echo "${w}x${h}"
}

# The content type gio reports for a file, using the MIME databases of XDG_DATA_HOME and
# XDG_DATA_DIRS.
content_type() {
    gio info -a standard::content-type "$1" 2>/dev/null |
        sed -n 's/^ *standard::content-type: *//p'
}

# Makes a short recording with the program at $1 (an executable), saved as $2.
make_recording() {
    local exe="$1" out="$2" dir
    dir="$(dirname "$out")"
    mkdir -p "$dir"
    printf 'seed 7\nrecord 24 ms\nstimulate\nrecord 24 ms\nsave "%s"\n' "$(basename "$out")" \
        > "$dir/make-recording.tvs"
    (cd "$dir" && "$exe" --run make-recording.tvs > /dev/null) || fail "$exe could not record"
    [ -s "$out" ] || fail "no recording written to $out"
}

# Checks an installation under PREFIX whose data folder the desktop reads through the XDG
# variables already set by the caller. With "refresh" as second argument the MIME and desktop
# caches are rebuilt first, as a package manager's triggers would; without, the installation
# must have done it itself. every file is there, the icons have their sizes, the
# program runs from it, a recording is known by name and by content, and the desktop entry is
# offered for recordings.
check_installation() {
    local prefix="$1" refresh="${2:-}" f
    if [ "$refresh" = refresh ]; then
        update-mime-database "$prefix/share/mime" || fail "update-mime-database"
        update-desktop-database "$prefix/share/applications" || fail "update-desktop-database"
    fi
    while read -r f; do
        [ -f "$f" ] || fail "not installed: $f"
    done < <(installed_files "$prefix")
    [ -x "$prefix/bin/tavrel" ] || fail "$prefix/bin/tavrel is not executable"
    local s
    for s in "${ICON_SIZES[@]}"; do
        [ "$(png_size "$prefix/share/icons/hicolor/${s}x${s}/apps/$TAVREL_APP_ID.png")" = "${s}x${s}" ] ||
            fail "the ${s}x${s} icon has the wrong size"
    done
    desktop-file-validate "$prefix/share/applications/$TAVREL_APP_ID.desktop" ||
        fail "the installed desktop entry does not validate"

    # The program, started the way the menu starts it: by the name in Exec, found on PATH.
    local exec_name
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/$TAVREL_APP_ID.desktop")
    [ "$(PATH="$prefix/bin:/usr/bin:/bin" command -v "$exec_name")" = "$prefix/bin/tavrel" ] ||
        fail "Exec=$exec_name does not start $prefix/bin/tavrel"
    grep -q "Tavrel V$TAVREL_VERSION" <<< "$("$prefix/bin/tavrel" --version)" ||
        fail "--version of the installed program"

    # The demonstration script writes every output it names, from a folder of its own.
    local work="$scratch/demo"
    mkdir -p "$work"
    (cd "$work" && "$prefix/bin/tavrel" --run "$TAVREL_SOURCE_DIR/resources/demo.tvs" > /dev/null) ||
        fail "the demonstration script failed with the installed program"
    for f in demo.tvl demo.csv demo-threshold.pdf demo.svg demo-window.png; do
        [ -s "$work/$f" ] || fail "the demonstration did not write $f"
    done

    # The file type: by name in both letter cases, and by content under another name.
    local rec="$scratch/recordings/rec.tvl"
    make_recording "$prefix/bin/tavrel" "$rec"
    cp "$rec" "$scratch/recordings/REC.TVL"
    cp "$rec" "$scratch/recordings/renamed.dat"
    for f in rec.tvl REC.TVL renamed.dat; do
        [ "$(content_type "$scratch/recordings/$f")" = "$TAVREL_MIME_TYPE" ] ||
            fail "$f is seen as '$(content_type "$scratch/recordings/$f")', not $TAVREL_MIME_TYPE"
    done
    # Content that is not a recording is not taken for one.
    printf 'NMARKERS=0\r\nNPOINTS=0\r\n' > "$scratch/recordings/other.dat"
    [ "$(content_type "$scratch/recordings/other.dat")" != "$TAVREL_MIME_TYPE" ] ||
        fail "a file that does not start with NPOINTS= was taken for a recording"

    # Double-clicking a recording: the desktop entry is registered for the type (the entry's
    # TryExec hides it unless the program is on PATH, as ~/.local/bin is in Debian's profile).
    # (Output is captured first: grep -q stopping early would fail the pipe under pipefail.)
    local apps
    apps=$(PATH="$prefix/bin:$PATH" gio mime "$TAVREL_MIME_TYPE" 2>/dev/null || true)
    grep -q "$TAVREL_APP_ID.desktop" <<< "$apps" ||
        fail "no application registered for $TAVREL_MIME_TYPE"
}
