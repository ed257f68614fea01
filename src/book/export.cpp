/*
 * Turns native book records into Polyglot entries and writes them out. exportNativeBook sets
 * `scratch` up from each record's key, overwriting the game it held, and lets the legal move list
 * decide which stored moves go out. The entries gather in the PolyglotExport, and
 * writePolyglotBook must come last, as only its sort gives them the key order that a binary search
 * needs.
 */
#include "book/export.h"

#include <algorithm>
#include <cstring>

#include "book/book.h"
#include "book/book_file.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/position_key.h"

namespace {

// The position key as a FEN board field and the rest: the slash after rank 1 dropped.
bool fenOfKey(const char* key, char* fen, size_t size) {
  // The key's board field ends in a slash ("/4K3/ w") that FEN lacks; `board` counts the
  // characters before it, and a key without it is refused.
  const char* space = strchr(key, ' ');
  if (!space || space == key || space[-1] != '/') return false;
  const size_t board = size_t(space - key) - 1;
  if (board + strlen(space) + 1 > size) return false;
  memcpy(fen, key, board);
  snprintf(fen + board, size - board, "%s", space);
  return true;
}

// The first legal move with the stored move's squares, as the native probe matches it; 0 none.
Move listedBookMove(const Game& game, uint16_t move) {
  // The result is the list's own code, so it carries the kind that moveEngineToPolyglot needs for
  // castling and promotion.
  for (const Move* e = game.moveList; *e != 0; ++e)
    if (!isIllegalEntry(*e) && (*e & MOVE_SQUARES_MASK) == (move & MOVE_SQUARES_MASK)) return moveCode(*e);
  return 0;
}

}  // namespace

uint16_t exportedWeight(const BookMoveSlot& slot) { return uint16_t(bookTickets(slot)); }

void exportNativeBook(Game& scratch, FILE* in, PolyglotExport& out) {
  uint8_t bytes[BOOK_ENTRY_SIZE];
  rewind(in);
  while (fread(bytes, 1, sizeof bytes, in) == sizeof bytes) {
    BookEntry entry;
    decodeBookEntry(bytes, entry);
    char key[BOOK_KEY_SIZE + 1], fen[BOOK_KEY_SIZE + 1];
    memcpy(key, entry.key, BOOK_KEY_SIZE);
    key[BOOK_KEY_SIZE] = '\0';
    const int used = usedBookSlots(entry);
    // A record without moves is passed over and not counted as refused.
    if (used == 0) continue;
    if (!fenOfKey(key, fen, sizeof fen) || setupFromBoardFen(scratch, fen) != 0 ||
        scratch.resultState == RESULT_ILLEGAL_SETUP) {
      ++out.keysRefused;
      continue;
    }
    const uint64_t polyglot = polyglotGameKey(scratch);
    int exported = 0;
    for (int i = 0; i < used; ++i) {
      const Move move = listedBookMove(scratch, entry.slot[i].move);
      if (move == 0) {
        ++out.movesRefused;
        continue;
      }
      out.entries.push_back(PolyglotEntry{polyglot, moveEngineToPolyglot(move), exportedWeight(entry.slot[i]), 0});
      ++exported;
    }
    if (exported > 0) ++out.positions;
  }
}

bool writePolyglotBook(PolyglotExport& book, FILE* out) {
  // Moves equal in key and weight keep the order they were read in.
  std::stable_sort(book.entries.begin(), book.entries.end(), [](const PolyglotEntry& a, const PolyglotEntry& b) {
    return a.key != b.key ? a.key < b.key : a.weight > b.weight;
  });
  for (const PolyglotEntry& e : book.entries) {
    uint8_t bytes[POLYGLOT_ENTRY_SIZE];
    encodePolyglotEntry(e, bytes);
    if (fwrite(bytes, 1, sizeof bytes, out) != sizeof bytes) return false;
  }
  return true;
}
