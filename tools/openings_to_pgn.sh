#!/bin/sh
# Turns the named opening lines (ECO, name, movetext; tab-separated, a header line first) into
# PGN games, the form that book building with -g reads; each is marked drawn, so both sides'
# moves are offered to the book. The lines are ordered by how common each of their moves is
# among all the lines, ply by ply: a position's most frequent continuations come first and take
# its book slots (five a position) before rare sidelines do.
set -eu
for f in "$@"; do tail -n +2 "$f"; done | awk -F '\t' '
  NF >= 3 {
    n = 0; prefix = ""
    count = split($3, tokens, " ")
    for (i = 1; i <= count; ++i) {
      if (tokens[i] ~ /^[0-9]+\.+$/) continue
      prefix = prefix " " tokens[i]
      seen[prefix]++
      plies[NR, ++n] = prefix
    }
    length_[NR] = n; eco[NR] = $1; name[NR] = $2; moves[NR] = $3
  }
  END {
    for (r in length_) {
      key = ""
      for (i = 1; i <= length_[r]; ++i) key = key sprintf("%06d", 999999 - seen[plies[r, i]])
      gsub(/"/, "", name[r])
      printf "%s\t[Event \"%s %s\"]\\n[Result \"1/2-1/2\"]\\n\\n%s 1/2-1/2\\n\\n\n", key, eco[r], name[r], moves[r]
    }
  }' | LC_ALL=C sort | cut -f2- | awk '{ gsub(/\\n/, "\n"); printf "%s", $0 }'
