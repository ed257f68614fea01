// Setting up a position on the game: placing men by the slot layout, FEN text,
// castling inferred from the placement, and the finish shared by every set-up.
#pragma once

struct Game;

// Empties the game board: every slot off the board with value 0, every square empty.
void clearSetupBoard(Game& game);
// Empties the board and puts the kings on e1 and e8.
void clearBoardForEdit(Game& game);
// Places a king, queen, rook, bishop or knight; returns its slot or -1.
int placePiece(Game& game, int colour, int kind, int square);
// Places a pawn by its file; returns its slot or -1.
int placePawn(Game& game, int colour, int square);
// Removes the man on a square (nothing when it is empty).
void removeMan(Game& game, int square);
// Castling states from the placement.
void inferCastling(Game& game);
// Ends a set-up with `side` to move; returns 0, or MOVE_ILLEGAL when the side not to move is in
// check or a pawn stands on the first or last rank.
int finishSetup(Game& game, int side);
// Marks a set-up that could not be completed: no moves, no thinking, until NEW or a valid set-up.
void failSetup(Game& game);
// Board, side and castling fields of a FEN text: 0, -2 (a man that cannot be placed, a
// missing king, or a rank that does not fill eight squares), or the finish's illegal flag.
int setupFromFen(Game& game, const char* text);
// A FEN as a front end sends it (SETBOARD, position fen): setupFromFen with exactly the castling
// rights the FEN lists, and an en-passant field that the board bears out kept, so the capture
// is listed. The side (w or b) must be given; castling (- or KQkq letters), en passant (- or a
// third- or sixth-rank square) and the counters (digits) may be left off but not be malformed,
// and nothing may follow them: else -2, the set-up refused.
int setupFromBoardFen(Game& game, const char* text);
// File letter a..h and rank digit 1..8 (either case); -1 for anything else.
int squareFromText(const char* text);
