#!/bin/sh
# Builds the book in BOOK_DIR from the games of BOOK_DIR/openings.pgn, each new move checked by
# a one-second search that refuses moves leaving the mover more than 1.25 pawns worse. The book
# grows ply by ply (a pass with -l n uses the first n - 1 plies of every game), so a book built
# in part holds every game's first moves.
#
# usage: tools/build_book.sh ENGINE MERGE_TOOL BOOK_DIR JOBS
#
# With JOBS above 1 the games are cut into JOBS parts of neighbouring games (the source is
# ordered by how common its moves are, so a part shares few positions with the others), each
# built in BOOK_DIR/part-K from a copy of the book, side by side; the parts' books are then merged
# into the book in order, their refused moves added to Exceptions.txt, and one last pass over the
# whole source stores anything the parts left. Interrupted, every form resumes: stored and
# refused moves are not searched again, and a part keeps its share of the games until merged.
set -eu
engine=$(realpath "$1")
merge=$(realpath "$2")
dir=$3
jobs=$4
LAST_PLY=${BOOK_LAST_PLY:-37}  # the deepest pass: -l 37 holds every line whole

# Every pass over openings.pgn in the current folder.
passes() {
  for n in $(seq 2 $LAST_PLY); do
    "$engine" -t1 -v-1.25 -g -s -l"$n" -xopenings.pgn > /dev/null || return 1
  done
}

cd "$dir"
if [ "$jobs" -le 1 ]; then
  passes
  exit
fi

games=$(grep -c '^\[Event ' openings.pgn)
share=$(( (games + jobs - 1) / jobs ))
pids=""
for k in $(seq 0 $((jobs - 1))); do
  part=part-$k
  if [ ! -d "$part" ]; then
    mkdir -p "$part.new"
    [ ! -f Quillon.bo2 ] || cp Quillon.bo2 "$part.new/"
    [ ! -f Exceptions.txt ] || cp Exceptions.txt "$part.new/"
    awk -v lo=$((k * share)) -v hi=$(((k + 1) * share)) '/^\[Event /{ g++ } g > lo && g <= hi' openings.pgn \
      > "$part.new/openings.pgn"
    mv "$part.new" "$part"
  fi
  (cd "$part" && passes 2> progress.txt) &
  pids="$pids $!"
done
failed=0
for pid in $pids; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || { echo "build_book.sh: a part failed; run again to resume" >&2; exit 1; }

books=""
exceptions=""
for k in $(seq 0 $((jobs - 1))); do
  books="$books part-$k/Quillon.bo2"
  [ ! -f "part-$k/Exceptions.txt" ] || exceptions="$exceptions part-$k/Exceptions.txt"
done
# shellcheck disable=SC2086
"$merge" Quillon.bo2 $books
touch Exceptions.txt
# shellcheck disable=SC2086
cat Exceptions.txt $exceptions | awk '!seen[$0]++' > Exceptions.merging
mv Exceptions.merging Exceptions.txt
"$engine" -t1 -v-1.25 -g -s -l$LAST_PLY -xopenings.pgn > /dev/null
for k in $(seq 0 $((jobs - 1))); do rm -rf "part-$k"; done
