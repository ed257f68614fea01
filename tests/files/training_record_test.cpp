// The 32-byte training record: a position survives packing, and the decoder refuses the
// records a reader must never train on.
#include <gtest/gtest.h>

#include <cstring>

#include "files/training_record.h"

namespace {

// Men as the record numbers them: colour * 6 + kind (pawn, knight, bishop, rook, queen, king).
constexpr int8_t P = 0, N = 1, R = 3, Q = 4, K = 5, BLACK_MEN = 6;

TrainingPosition kingsAndPawns() {
  TrainingPosition p{};
  memset(p.man, -1, sizeof p.man);
  p.man[4] = K;               // e1
  p.man[60] = BLACK_MEN + K;  // e8
  p.man[12] = P;              // e2
  p.man[35] = BLACK_MEN + P;  // d5
  p.man[0] = R;               // a1
  p.man[62] = BLACK_MEN + N;  // g8
  p.man[59] = BLACK_MEN + Q;  // d8
  p.side = 1;
  p.castling = TRAINING_WHITE_LONG;
  p.epFile = TRAINING_NO_EN_PASSANT;
  p.halfmoves = 7;
  p.fullmove = 301;
  p.score = -1234;
  p.result = RESULT_BLACK_WINS;
  return p;
}

}  // namespace

TEST(TrainingRecord, PositionSurvivesPacking) {
  TrainingPosition in = kingsAndPawns();
  TrainingRecord record;
  ASSERT_TRUE(packTrainingRecord(in, record));
  TrainingPosition out{};
  ASSERT_EQ(unpackTrainingRecord(record, out), nullptr);
  EXPECT_EQ(memcmp(in.man, out.man, sizeof in.man), 0);
  EXPECT_EQ(out.side, 1);
  EXPECT_EQ(out.castling, TRAINING_WHITE_LONG);
  EXPECT_EQ(out.epFile, TRAINING_NO_EN_PASSANT);
  EXPECT_EQ(out.halfmoves, 7);
  EXPECT_EQ(out.fullmove, 301);
  EXPECT_EQ(out.score, -1234);
  EXPECT_EQ(out.result, RESULT_BLACK_WINS);
  // Little-endian fields at fixed offsets: the score at 24, the fullmove number at 30.
  EXPECT_EQ(record.bytes[24] | record.bytes[25] << 8, uint16_t(int16_t(-1234)));
  EXPECT_EQ(record.bytes[30] | record.bytes[31] << 8, 301);

  // Both pawn ranks filled and en passant with the pawn that made it possible.
  TrainingPosition full = in;
  for (int sq = 8; sq < 16; ++sq) full.man[sq] = P;
  for (int sq = 48; sq < 56; ++sq) full.man[sq] = BLACK_MEN + P;
  full.man[35] = -1;
  full.man[28] = P;  // e4 after a double step, Black to move
  full.epFile = 4;
  full.man[12] = -1;
  ASSERT_TRUE(packTrainingRecord(full, record));
  ASSERT_EQ(unpackTrainingRecord(record, out), nullptr);
  EXPECT_EQ(out.epFile, 4);
}

TEST(TrainingRecord, RefusesImpossibleRecords) {
  struct Case {
    const char* what;
    void (*spoil)(TrainingPosition&, TrainingRecord&);
  };
  const Case cases[] = {
      {"two white kings",
       [](TrainingPosition& p, TrainingRecord& r) {
         p.man[7] = K;
         packTrainingRecord(p, r);
       }},
      {"no black king",
       [](TrainingPosition& p, TrainingRecord& r) {
         p.man[60] = -1;
         packTrainingRecord(p, r);
       }},
      {"a pawn on the last rank",
       [](TrainingPosition& p, TrainingRecord& r) {
         p.man[63] = P;
         packTrainingRecord(p, r);
       }},
      {"a pawn on the first rank",
       [](TrainingPosition& p, TrainingRecord& r) {
         p.man[1] = BLACK_MEN + P;
         packTrainingRecord(p, r);
       }},
      {"en passant without its pawn",
       [](TrainingPosition& p, TrainingRecord& r) {
         p.epFile = 0;
         packTrainingRecord(p, r);
       }},
      {"result out of range",
       [](TrainingPosition& p, TrainingRecord& r) {
         p.result = 3;
         packTrainingRecord(p, r);
       }},
      {"another version",
       [](TrainingPosition&, TrainingRecord& r) { r.bytes[28] = uint8_t((r.bytes[28] & 15) | 2 << 4); }},
      {"an unknown piece code",
       [](TrainingPosition&, TrainingRecord& r) { r.bytes[8] = uint8_t((r.bytes[8] & 0xf0) | 7); }},
      {"codes past the last man", [](TrainingPosition&, TrainingRecord& r) { r.bytes[23] = 0x10; }},
      {"an all-zero record", [](TrainingPosition&, TrainingRecord& r) { memset(r.bytes, 0, sizeof r.bytes); }},
  };
  for (const Case& c : cases) {
    TrainingPosition p = kingsAndPawns();
    TrainingRecord record;
    ASSERT_TRUE(packTrainingRecord(p, record));
    c.spoil(p, record);
    TrainingPosition out{};
    EXPECT_NE(unpackTrainingRecord(record, out), nullptr) << c.what;
  }
}
