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
    echo "$prefix/share/man/man1/tavrel.1.gz"
    echo "$prefix/share/doc/tavrel/copyright"
    echo "$prefix/share/doc/tavrel/changelog.gz"
    echo "$prefix/share/doc/tavrel/examples/demo.tvs"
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
# must have done it itself. INSTALLED (third argument, default PREFIX) is the prefix the files
# name, where they will sit on the machine (/usr for a package unpacked elsewhere). Every file
# is there, the icons have their sizes, the program runs from it, a recording is known by name
# and by content, and the desktop entry is offered for recordings.
check_installation() {
    local prefix="$1" refresh="${2:-}" installed="${3:-$1}" f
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

    # The menu starts the program by its absolute path, wherever PATH leads.
    local entry="$prefix/share/applications/$TAVREL_APP_ID.desktop"
    [ "$(sed -n 's/^Exec=//p' "$entry")" = "$installed/bin/tavrel %f" ] ||
        fail "the entry's Exec is not $installed/bin/tavrel: $(sed -n 's/^Exec=//p' "$entry")"
    [ "$(sed -n 's/^TryExec=//p' "$entry")" = "$installed/bin/tavrel" ] ||
        fail "the entry's TryExec is not $installed/bin/tavrel"
    [ "$("$prefix/bin/tavrel" --version)" = "tavrel $TAVREL_VERSION" ] ||
        fail "--version of the installed program: $("$prefix/bin/tavrel" --version)"

    # The licence, the changelog and the manual, as Debian keeps them.
    grep -q "^License: Expat" "$prefix/share/doc/tavrel/copyright" || fail "the copyright file"
    gzip -t "$prefix/share/doc/tavrel/changelog.gz" "$prefix/share/man/man1/tavrel.1.gz" ||
        fail "the changelog or the manual is not gzipped"
    zcat "$prefix/share/man/man1/tavrel.1.gz" | grep -q "examples/demo.tvs" ||
        fail "the manual does not say where the example script is"

    # The example script the manual names writes every output it names, copied to a folder of
    # the user's own.
    local work="$scratch/demo"
    mkdir -p "$work"
    cp "$prefix/share/doc/tavrel/examples/demo.tvs" "$work/"
    (cd "$work" && "$prefix/bin/tavrel" --run demo.tvs > /dev/null) ||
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

    # Double-clicking a recording: the desktop entry is registered for the type, with the
    # program's folder not on PATH. An entry that names the program where it will sit is tried
    # with that path moved to where it sits now, in a data folder read first. (Output is captured
    # first: grep -q stopping early would fail the pipe under pipefail.)
    local apps data_dirs="$XDG_DATA_DIRS"
    if [ "$installed" != "$prefix" ]; then
        local moved="$scratch/moved/share"
        mkdir -p "$moved/applications"
        sed "s|=$installed/bin/tavrel|=$prefix/bin/tavrel|" "$entry" \
            > "$moved/applications/$TAVREL_APP_ID.desktop"
        update-desktop-database "$moved/applications" || fail "update-desktop-database"
        data_dirs="$moved:$data_dirs"
    fi
    apps=$(PATH="/usr/bin:/bin" XDG_DATA_DIRS="$data_dirs" gio mime "$TAVREL_MIME_TYPE" \
        2>/dev/null || true)
    grep -q "$TAVREL_APP_ID.desktop" <<< "$apps" ||
        fail "no application registered for $TAVREL_MIME_TYPE"
}
