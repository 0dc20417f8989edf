#!/usr/bin/env bash
# The files the desktop reads, as built: each passes its own validator, and they agree with
# one another on the application id and the recording's MIME type.
. "$(dirname "$0")/common.sh"
cd "$TAVREL_BINARY_DIR/packaging"
desktop="$TAVREL_APP_ID.desktop"
mime="$TAVREL_APP_ID.xml"
meta="$TAVREL_APP_ID.metainfo.xml"

desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
# No errors; warnings of the validator would fail here as well, so any shows up.
appstreamcli validate --no-net "$meta" || fail "appstreamcli validate $meta"
xmllint --noout "$mime" || fail "xmllint $mime"
xmllint --noout "$meta" || fail "xmllint $meta"

field() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(field Categories)" = "Education;Science;Biology;" ] || fail "Categories: $(field Categories)"
# The program by its absolute path (the install step writes the prefix installed into), and the
# class of its windows, so the desktop links them to this entry.
[[ "$(field Exec)" =~ ^/.*/bin/tavrel\ %f$ ]] || fail "Exec: $(field Exec)"
[ "$(field TryExec) %f" = "$(field Exec)" ] || fail "TryExec: $(field TryExec)"
[ "$(field StartupWMClass)" = Tavrel ] || fail "StartupWMClass: $(field StartupWMClass)"
[ "$(field MimeType)" = "$TAVREL_MIME_TYPE;" ] || fail "MimeType: $(field MimeType)"
[ "$(field Icon)" = "$TAVREL_APP_ID" ] || fail "Icon: $(field Icon)"
[ -n "$(sed -n 's/^Comment\[de\]=//p' "$desktop")" ] || fail "the Comment has no German text"

x() { xmllint --xpath "$2" "$1" 2>/dev/null; }
[ "$(x "$mime" "string(//*[local-name()='mime-type']/@type)")" = "$TAVREL_MIME_TYPE" ] ||
    fail "$mime does not define $TAVREL_MIME_TYPE"
[ "$(x "$mime" "string(//*[local-name()='match']/@value)")" = "NPOINTS=" ] ||
    fail "$mime has no magic for the header's first line"
[ "$(x "$mime" "string(//*[local-name()='match']/@offset)")" = "0" ] ||
    fail "the magic of $mime is not at offset 0"
[ "$(x "$meta" 'string(/component/id)')" = "$TAVREL_APP_ID" ] || fail "metainfo id"
[ "$(x "$meta" 'string(/component/launchable)')" = "$desktop" ] || fail "metainfo launchable"
[ "$(x "$meta" 'string(/component/provides/mediatype)')" = "$TAVREL_MIME_TYPE" ] ||
    fail "metainfo media type"
[ "$(x "$meta" 'string(/component/releases/release/@version)')" = "$TAVREL_VERSION" ] ||
    fail "metainfo release is not the project's version"
# No address but a real one (a network check of the metadata fails on one that leads nowhere).
if [ -z "${TAVREL_WEB_PAGE:-}" ]; then
    ! grep -qE "<url|<image" "$meta" || fail "metainfo names an address though none is known"
else
    [ "$(x "$meta" 'string(/component/url)')" = "$TAVREL_WEB_PAGE" ] || fail "metainfo url"
fi
echo "desktop entry, MIME type and metainfo agree and validate"
