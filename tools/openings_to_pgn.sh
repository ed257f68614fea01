#!/bin/sh
# Turns the named opening lines (ECO, name, movetext; tab-separated, a header line first) into
# PGN games, the form that book building with -g reads; each is marked drawn, so both sides'
# moves are offered to the book. The shortest lines come first, so a
# book built in part already holds the main openings' first moves.
set -eu
for f in "$@"; do
  awk -F '\t' 'NR > 1 && NF >= 3 {
    gsub(/"/, "", $2)
    moves = split($3, tokens, " ")
    printf "%06d\t[Event \"%s %s\"]\\n[Result \"1/2-1/2\"]\\n\\n%s 1/2-1/2\\n\\n\n", moves, $1, $2, $3
  }' "$f"
done | sort -s -n -k1,1 | cut -f2- | awk '{ gsub(/\\n/, "\n"); printf "%s", $0 }'
