#!/bin/sh
# The second peer, as an administrator would run it:
#   pair_awk.sh EXTRACTION CARNET
# iconv turns the Windows-1252 extraction to UTF-8, mawk makes the list and the entries
# (pair.awk), and the entries follow the list.
set -eu
entrees=$(mktemp)
trap 'rm -f "$entrees"' EXIT
# the local time's offset from UTC, in seconds, for the entries' timestamp
decalage=$(date +%z | mawk '{ s = substr($0, 1, 1) == "-" ? -1 : 1
    print s * (substr($0, 2, 2) * 3600 + substr($0, 4, 2) * 60) }')
iconv -f WINDOWS-1252 -t UTF-8 "$1" |
    mawk -v entrees="$entrees" -v maintenant="$(date +%s)" -v decalage="$decalage" \
        -f "$(dirname "$0")/pair.awk" > "$2"
cat "$entrees" >> "$2"
