#include "eval/piece_activity.h"

// Not scored yet.
int trappedPieceTerms(const NodeRecord&) { return 0; }
int pieceCoordinationTerms(const NodeRecord&) { return 0; }
int lateMiddlegameTerms(const NodeRecord&) { return 0; }
