// Training positions: the fixed 32-byte record the data generator writes and the trainer
// reads (doc/training-data.md), and its checked decoding.
#pragma once
#include <cstdint>

// Version carried in every record's high nibble of byte 28.
constexpr int TRAINING_RECORD_VERSION = 1;
constexpr int TRAINING_RECORD_BYTES = 32;

// Game results as a record stores them, from White's view.
enum TrainingResult : int { RESULT_BLACK_WINS = 0, RESULT_DRAW = 1, RESULT_WHITE_WINS = 2 };

// Castling rights as record bits.
constexpr int TRAINING_WHITE_SHORT = 1, TRAINING_WHITE_LONG = 2, TRAINING_BLACK_SHORT = 4, TRAINING_BLACK_LONG = 8;
constexpr int TRAINING_NO_EN_PASSANT = 15;

// One position laid out plainly. Men: -1 empty, else colour * 6 + kind with the kinds
// numbered pawn, knight, bishop, rook, queen, king (the network's feature kinds).
struct TrainingPosition {
  int8_t man[64];
  int side;       // 0 White to move, 1 Black
  int castling;   // TRAINING_* bits
  int epFile;     // file of an en-passant capture square, TRAINING_NO_EN_PASSANT for none
  int halfmoves;  // since the last capture or pawn move, at most 255
  int fullmove;   // 1 at the start, at most 65535
  int score;      // the search's score in centipawns, from White's view
  int result;     // TrainingResult
};

struct TrainingRecord {
  unsigned char bytes[TRAINING_RECORD_BYTES];
};
static_assert(sizeof(TrainingRecord) == 32, "a training record is 32 bytes");

// Packs a position; false when it has more than 32 men.
bool packTrainingRecord(const TrainingPosition& pos, TrainingRecord& record);
// Unpacks a record; null when it is sound, else why it is not (another version, a result
// out of range, not exactly one king a side, more than 16 men a side, a pawn on the first
// or last rank, an en-passant file without the pawn that made it possible...).
const char* unpackTrainingRecord(const TrainingRecord& record, TrainingPosition& pos);
