#!/bin/sh
# Turns the named opening lines (ECO, name, movetext; tab-separated, a header line first) into
# one PGN game a line, the form that book building with -g reads.
set -eu
for f in "$@"; do
  awk -F '\t' 'NR > 1 && NF >= 3 {
    gsub(/"/, "", $2)
    printf "[Event \"%s %s\"]\n[Result \"*\"]\n\n%s *\n\n", $1, $2, $3
  }' "$f"
done
