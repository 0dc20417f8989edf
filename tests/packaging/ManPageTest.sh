#!/usr/bin/env bash
# The manual page is written by hand: it must format cleanly and name every option and every
# script command that the program's own --help lists, so the two cannot drift apart silently.
. "$(dirname "$0")/common.sh"
page="$TAVREL_BINARY_DIR/packaging/tavrel.1"
warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"
grep -q "^\.TH TAVREL 1 .*Tavrel $TAVREL_VERSION" "$page" || fail "the page's version"

# As a reader sees it: no hyphenation, lines long enough that nothing is broken.
text=$(groff -man -Tascii -rHY=0 -rLL=300n "$page" 2>/dev/null | col -b)
help=$("$TAVREL_EXE" --help) || fail "tavrel --help"

# Options: every --word of the help text.
options=$(grep -o -- '--[a-z][a-z-]*' <<< "$help" | sort -u)
[ -n "$options" ] || fail "no options found in --help"
# Script commands: the first word of each " | "-separated entry after the commands' heading.
# A command's line starts two spaces in; a long usage's summary follows on a line further in.
commands=$(sed -n '/^Script commands/,$p' <<< "$help" | tail -n +2 | grep '^  [^ ]' |
    sed 's/ | /\n/g' | awk '{print $1}' | sort -u)
[ "$(wc -l <<< "$commands")" -ge 10 ] || fail "too few script commands found in --help: $commands"

missing=()
for word in $options $commands; do
    grep -qE -- "(^|[^a-z-])$word([^a-z-]|\$)" <<< "$text" || missing+=("$word")
done
[ ${#missing[@]} -eq 0 ] || fail "tavrel.1 does not mention: ${missing[*]}"
echo "tavrel.1 names $(wc -w <<< "$options") options and $(wc -l <<< "$commands") commands"
