// The output sum with AVX2. This file alone is compiled with -mavx2 (when the compiler takes
// it, see CMakeLists.txt), so that the rest of the engine runs on any x86-64 processor; the
// evaluation calls this loop only when the processor reports AVX2. It calls no inline code
// shared with other files, so that no AVX2 copy of such code is emitted for the linker to pick.
#include <cstdint>

#include "eval/nnue.h"

#ifdef __AVX2__
#include <immintrin.h>
#endif

namespace nnue {

#ifdef __AVX2__

bool avx2Available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// SCReLU of 16 values at once: v = clamp(x, 0, QA); (v * w) fits 16 bits, and madd adds the
// pairs of (v * w) * v into eight 32-bit lanes (at most 64 products a lane: no overflow).
int64_t outputSumAvx2(const int16_t* us, const int16_t* them, const int16_t* weights) {
  constexpr int LANES = 16;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i top = _mm256_set1_epi16(QA);
  __m256i sum = _mm256_setzero_si256();
  for (int half = 0; half < 2; ++half) {
    const int16_t* values = half == 0 ? us : them;
    const int16_t* w = weights + half * HIDDEN;
    for (int i = 0; i < HIDDEN; i += LANES) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
      const __m256i v = _mm256_min_epi16(_mm256_max_epi16(x, zero), top);
      const __m256i vw = _mm256_mullo_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i)));
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(vw, v));
    }
  }
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
  int64_t total = 0;
  for (const int32_t lane : lanes) total += lane;
  return total;
}

#else

bool avx2Available() { return false; }
int64_t outputSumAvx2(const int16_t* us, const int16_t* them, const int16_t* weights) {
  return outputSumPortable(us, them, weights);
}

#endif

}  // namespace nnue
