#include "files/training_record.h"

#include <cstring>

namespace {

constexpr int PAWN = 0, KING = 5, KINDS = 6;

void putLittle16(unsigned char* p, unsigned v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
unsigned getLittle16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

}  // namespace

// Layout: bytes 0-7 occupancy (bit n = square n, little-endian); 8-23 one nibble a man in
// square order, low nibble first (colour << 3 | kind); 24-25 score (int16); 26 result;
// 27 side (bit 0) and castling (bits 1-4); 28 en-passant file (low nibble) and version
// (high nibble); 29 halfmove clock; 30-31 fullmove number.
bool packTrainingRecord(const TrainingPosition& pos, TrainingRecord& record) {
  memset(record.bytes, 0, sizeof record.bytes);
  uint64_t occupancy = 0;
  int n = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const int m = pos.man[sq];
    if (m < 0) continue;
    if (n == 32) return false;
    occupancy |= uint64_t(1) << sq;
    const int nibble = (m / KINDS) << 3 | (m % KINDS);
    record.bytes[8 + n / 2] |= uint8_t(nibble << (n % 2 ? 4 : 0));
    ++n;
  }
  for (int i = 0; i < 8; ++i) record.bytes[i] = uint8_t(occupancy >> (8 * i));
  const int score = pos.score < -32767 ? -32767 : pos.score > 32767 ? 32767 : pos.score;
  putLittle16(record.bytes + 24, unsigned(uint16_t(int16_t(score))));
  record.bytes[26] = uint8_t(pos.result);
  record.bytes[27] = uint8_t((pos.side & 1) | (pos.castling & 15) << 1);
  record.bytes[28] = uint8_t((pos.epFile & 15) | TRAINING_RECORD_VERSION << 4);
  record.bytes[29] = uint8_t(pos.halfmoves < 0 ? 0 : pos.halfmoves > 255 ? 255 : pos.halfmoves);
  putLittle16(record.bytes + 30, unsigned(pos.fullmove < 1 ? 1 : pos.fullmove > 65535 ? 65535 : pos.fullmove));
  return true;
}

const char* unpackTrainingRecord(const TrainingRecord& record, TrainingPosition& pos) {
  const unsigned char* b = record.bytes;
  if (b[28] >> 4 != TRAINING_RECORD_VERSION) return "another record version";
  if (b[26] > RESULT_WHITE_WINS) return "result out of range";
  if (b[27] >> 5 != 0) return "unknown side or castling bits";
  uint64_t occupancy = 0;
  for (int i = 0; i < 8; ++i) occupancy |= uint64_t(b[i]) << (8 * i);
  memset(pos.man, -1, sizeof pos.man);
  int n = 0, kings[2] = {0, 0}, men[2] = {0, 0};
  for (int sq = 0; sq < 64; ++sq) {
    if (!(occupancy >> sq & 1)) continue;
    if (n == 32) return "more than 32 men";
    const int nibble = (b[8 + n / 2] >> (n % 2 ? 4 : 0)) & 15;
    ++n;
    const int colour = nibble >> 3, kind = nibble & 7;
    if (kind >= KINDS) return "unknown piece code";
    if (kind == PAWN && (sq < 8 || sq >= 56)) return "a pawn on the first or last rank";
    if (kind == KING) ++kings[colour];
    if (++men[colour] > 16) return "more than 16 men of one colour";
    pos.man[sq] = int8_t(colour * KINDS + kind);
  }
  // The nibbles past the last man are zero in a sound record.
  for (int i = n; i < 32; ++i)
    if ((b[8 + i / 2] >> (i % 2 ? 4 : 0)) & 15) return "piece codes past the last man";
  if (kings[0] != 1 || kings[1] != 1) return "not exactly one king of each colour";
  pos.side = b[27] & 1;
  pos.castling = b[27] >> 1 & 15;
  pos.epFile = b[28] & 15;
  if (pos.epFile != TRAINING_NO_EN_PASSANT) {
    if (pos.epFile > 7) return "en-passant file out of range";
    // The pawn that just made the double step stands beside the capture square.
    const int pawnSq = pos.side == 0 ? 32 + pos.epFile : 24 + pos.epFile;
    if (pos.man[pawnSq] != (1 - pos.side) * KINDS + PAWN) return "en-passant file without its pawn";
  }
  pos.halfmoves = b[29];
  pos.fullmove = int(getLittle16(b + 30));
  pos.score = int16_t(uint16_t(getLittle16(b + 24)));
  pos.result = b[26];
  return nullptr;
}
