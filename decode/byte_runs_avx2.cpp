// The searches' AVX2 steps: compiled for AVX2 alone, called only when the CPU has it.
#include "decode/byte_runs.h"

#if LSP_X86
#include <immintrin.h>

namespace byte_runs {

namespace {

// The bytes equal to c among the 32 at q, one bit each.
LSP_TARGET("avx2") inline unsigned EqualBits32(const char* q, char c) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}

}  // namespace

LSP_TARGET("avx2") const char* FindByteAvx2(const char* p, const char* end, char c) {
    // The run holds 32 bytes at least: the last step loads its last 32 bytes.
    for (; end - p > 32; p += 32) {
        const unsigned bits = EqualBits32(p, c);
        if (bits != 0) {
            return p + std::countr_zero(bits);
        }
    }
    const unsigned bits = EqualBits32(end - 32, c) >> (32 - (end - p));
    return bits != 0 ? p + std::countr_zero(bits) : end;
}

}  // namespace byte_runs
#endif
