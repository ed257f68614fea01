#include "eval/king_safety.h"

#include <initializer_list>

#include "board/side_constants.h"
#include "eval/distance_tables.h"

namespace {

// Values of the king terms.
constexpr int ATTACK_MATERIAL_GATE = 5200;   // below this, and without its queen, the attacker is no threat
constexpr int OPEN_FILE_PENALTY = 80;        // a pawnless file in the king's zone
constexpr int OPEN_FILE_HEAVY_PENALTY = 80;  // each enemy queen or rook on that file
constexpr int OPEN_FILE_HEAVY_COUNT = 2;     // heavy pieces counted per file at most
constexpr int OFF_HOME_RANK_PENALTY = 10;    // per rank away from the home rank
constexpr int FAR_QUEEN_PENALTY = 70;        // own queen on the other wing
constexpr int SHIELD_PENALTY = 60;           // broken pawn shield
constexpr int TROPISM_WEIGHT = 16;

// Closeness bonus of a queen and of a rook, bishop or knight by king distance.
constexpr int tropismQueen[8] = {5, 5, 5, 3, 2, 0, 0, 0};
constexpr int tropismPiece[8] = {3, 3, 3, 2, 1, 0, 0, 0};

// Slots relative to the side's first slot.
constexpr int QUEEN_SLOT = 1;
constexpr int LAST_ROOK_SLOT = 3;   // the queen and the rooks hold slots 1 to 3
constexpr int FIRST_PAWN_SLOT = 8;  // the pawn slot of file f is FIRST_PAWN_SLOT + f
constexpr int tropismSlots[] = {3, 2, 5, 4, 7, 6};
// The shield pawns of each wing, by file: a b c and f g h.
constexpr int queensideShield[3] = {FIRST_PAWN_SLOT + 0, FIRST_PAWN_SLOT + 1, FIRST_PAWN_SLOT + 2};
constexpr int kingsideShield[3] = {FIRST_PAWN_SLOT + 5, FIRST_PAWN_SLOT + 6, FIRST_PAWN_SLOT + 7};

// A fianchettoed king's wing that counts as sheltered, seen from White: slot and square.
struct SlotOnSquare {
  int slot, square;
};
constexpr int F2 = 13, G2 = 14, H2 = 15, G3 = 22;
constexpr SlotOnSquare fianchettoShelter[] = {
    {FIRST_PAWN_SLOT + 5, F2}, {FIRST_PAWN_SLOT + 6, G3}, {FIRST_PAWN_SLOT + 7, H2}, {5, G2}};

inline int squareOf(const SearchBoard& board, int slot) { return board.pieceSquare[slot]; }
inline bool present(const SearchBoard& board, int slot) { return squareOf(board, slot) >= 0; }

// True when the three pawns of a wing are all there and two neighbours share a rank.
inline bool shieldIntact(const SearchBoard& board, int base, const int (&wing)[3]) {
  for (int slot : wing)
    if (!present(board, base + slot)) return false;
  const int a = rankOf(squareOf(board, base + wing[0])), b = rankOf(squareOf(board, base + wing[1])),
            c = rankOf(squareOf(board, base + wing[2]));
  return a == b || b == c;
}

template <int Side>
bool fianchettoShelters(const SearchBoard& board) {
  const int base = sideConstants[Side].firstSlot;
  for (const SlotOnSquare& p : fianchettoShelter)
    if (squareOf(board, base + p.slot) != relativeSquare<Side>(p.square)) return false;
  return true;
}

// What the weaknesses of Side's king cost Side (positive is bad for Side).
template <int Side>
int shelterPenalty(const SearchBoard& board, const NodeRecord& node) {
  constexpr int Other = 1 - Side;
  const int base = sideConstants[Side].firstSlot, enemy = sideConstants[Other].firstSlot;
  if (node.nonPawnMaterial[Other] <= ATTACK_MATERIAL_GATE && !present(board, enemy + QUEEN_SLOT)) return 0;

  const int king = squareOf(board, base);
  const int kingFile = fileOf(king);
  const int zone = kingFile == 0 ? king + 1 : kingFile == 7 ? king - 1 : king;
  int penalty = 0;

  // Pawnless files at the king, worse with enemy heavy pieces on them behind the king's rank.
  const int pawnFiles = node.pawnFileMask[WHITE] | node.pawnFileMask[BLACK];
  constexpr int toward = Side == WHITE ? 8 : -8;  // toward the enemy's home rank
  for (int square : {zone, zone - 1, zone + 1}) {
    if (pawnFiles & (1 << fileOf(square))) continue;
    int heavy = 0;
    for (int s = square + toward; s >= 0 && s < 64 && heavy < OPEN_FILE_HEAVY_COUNT; s += toward) {
      const int entry = board.board[s];
      if (entry >= enemy + QUEEN_SLOT && entry <= enemy + LAST_ROOK_SLOT) ++heavy;
    }
    penalty += OPEN_FILE_PENALTY + OPEN_FILE_HEAVY_PENALTY * heavy;
  }

  penalty += OFF_HOME_RANK_PENALTY * rankOf(relativeSquare<Side>(king));

  if (present(board, base + QUEEN_SLOT)) {
    const int queenFile = fileOf(squareOf(board, base + QUEEN_SLOT));
    if (kingFile > 4 && queenFile < 2) penalty += FAR_QUEEN_PENALTY;
    if (kingFile <= 2 && queenFile > 5) penalty += FAR_QUEEN_PENALTY;
  }

  const bool sheltered = fileOf(zone) >= 4
                             ? shieldIntact(board, base, kingsideShield) || fianchettoShelters<Side>(board)
                             : shieldIntact(board, base, queensideShield);
  if (!sheltered) penalty += SHIELD_PENALTY;
  return penalty;
}

// Closeness of Side's queen, rooks, bishops and knights to the enemy king.
template <int Side>
int tropism(const SearchBoard& board) {
  constexpr int Other = 1 - Side;
  const int base = sideConstants[Side].firstSlot;
  const int king = squareOf(board, sideConstants[Other].kingSlot);
  int sum =
      present(board, base + QUEEN_SLOT) ? tropismQueen[squareDistance[squareOf(board, base + QUEEN_SLOT)][king]] : 0;
  for (int slot : tropismSlots)
    if (present(board, base + slot)) sum += tropismPiece[squareDistance[squareOf(board, base + slot)][king]];
  return sum;
}

}  // namespace

int kingSafetyTerms(const SearchBoard& board, const NodeRecord& node) {
  return shelterPenalty<BLACK>(board, node) - shelterPenalty<WHITE>(board, node) +
         TROPISM_WEIGHT * (tropism<WHITE>(board) - tropism<BLACK>(board));
}
