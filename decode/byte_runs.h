// byte_runs: searches and copies of the short byte runs a header line is made of: 16
// bytes a step where the CPU has SSE2 (cpu_paths), else a machine word (eight bytes, four
// in a 32-bit build) a step where the C library's own are slow (several times slower than
// this with the C library the DLL gets under Wine). The word steps are the reference the
// vector steps are tested against.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "decode/ascii.h"
#include "decode/cpu_paths.h"

#if LSP_X86
#include <emmintrin.h>
#endif

namespace byte_runs {

// A register's width: wider words in a 32-bit build would cost pairs of operations
// and a borrow chain.
using Word = std::conditional_t<sizeof(void*) >= 8, std::uint64_t, std::uint32_t>;
inline constexpr std::size_t kStep = sizeof(Word);
inline constexpr Word kOnes = static_cast<Word>(0x0101010101010101ULL);
inline constexpr Word kHigh = static_cast<Word>(0x8080808080808080ULL);
inline constexpr bool kWordSteps = std::endian::native == std::endian::little;

// The kStep bytes at p as one word, the first byte lowest.
inline Word Load(const char* p) {
    Word x = 0;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// The bytes of x that are zero flagged in their top bits. Only the lowest flag is
// exact (a borrow may flag a byte above it); that is the one a search needs.
inline constexpr Word ZeroFlags(Word x) {
    return (x - kOnes) & ~x & kHigh;
}

// The bytes of x equal to c, flagged as by ZeroFlags.
inline constexpr Word EqualFlags(Word x, unsigned char c) {
    return ZeroFlags(x ^ (kOnes * c));
}

// The bytes of x below c (at most 0x80), flagged as by ZeroFlags.
inline constexpr Word BelowFlags(Word x, unsigned char c) {
    return (x - kOnes * c) & ~x & kHigh;
}

// The position of the lowest flagged byte; `flags` is not zero.
inline constexpr std::size_t FirstFlagged(Word flags) {
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

static_assert(FirstFlagged(EqualFlags(static_cast<Word>(0x3D42424242423D41ULL), '=')) == 1);
static_assert(FirstFlagged(ZeroFlags(static_cast<Word>(0x0000010000414141ULL))) == 3);
static_assert(EqualFlags(static_cast<Word>(0x4242424242424241ULL), '=') == 0);
static_assert(FirstFlagged(BelowFlags(static_cast<Word>(0x4142420D41414141ULL), 0x20)) == 4);

#if LSP_X86
// SSE2: 16 bytes a step. A search whose run holds 16 bytes or more ends with one load of
// the run's last 16 bytes (overlapping the step before), the bytes before the position
// masked off; a shorter run is left to the word steps.
inline constexpr std::ptrdiff_t kVector = 16;

LSP_TARGET("sse2") inline __m128i LoadVector(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The bytes of v equal to c, one bit each.
LSP_TARGET("sse2") inline unsigned EqualBits(__m128i v, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// The bits of the last vector's bytes at or after `p`, of a run ending at `end`.
inline unsigned TailBits(unsigned bits, const char* p, const char* end) {
    return bits >> (kVector - (end - p));
}

// The searches' vector steps take runs of kVector bytes at least.
LSP_TARGET("sse2") inline const char* FindByteSse2(const char* p, const char* end, char c) {
    for (; end - p > kVector; p += kVector) {
        const unsigned bits = EqualBits(LoadVector(p), c);
        if (bits != 0) {
            return p + std::countr_zero(bits);
        }
    }
    const unsigned bits = TailBits(EqualBits(LoadVector(end - kVector), c), p, end);
    return bits != 0 ? p + std::countr_zero(bits) : end;
}

// The first '=' followed by '?' in [p, end), or end; the run holds more than kVector bytes.
LSP_TARGET("sse2") inline const char* FindWordStartSse2(const char* p, const char* end) {
    // Each step looks at 16 pairs: the bytes at q and the bytes after them.
    const char* q = p;
    for (; end - q > kVector; q += kVector) {
        const unsigned bits = EqualBits(LoadVector(q), '=') & EqualBits(LoadVector(q + 1), '?');
        if (bits != 0) {
            return q + std::countr_zero(bits);
        }
    }
    // The last pairs: the one starting at end - 1 has no second byte.
    const char* const last = end - kVector - 1;
    const unsigned bits =
        (EqualBits(LoadVector(last), '=') & EqualBits(LoadVector(last + 1), '?')) >> (q - last);
    return bits != 0 ? q + std::countr_zero(bits) : end;
}

// The bytes of v that are 0x80 or above.
LSP_TARGET("sse2") inline unsigned HighBits(__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}

LSP_TARGET("sse2") inline const char* FindHighByteSse2(const char* p, const char* end) {
    for (; end - p > kVector; p += kVector) {
        const unsigned bits = HighBits(LoadVector(p));
        if (bits != 0) {
            return p + std::countr_zero(bits);
        }
    }
    const unsigned bits = TailBits(HighBits(LoadVector(end - kVector)), p, end);
    return bits != 0 ? p + std::countr_zero(bits) : end;
}

// '?', DEL or a byte below 0x20 (the bytes at most 0x1F are those whose unsigned
// maximum with 0x1F is 0x1F).
LSP_TARGET("sse2") inline unsigned NameStopBits(__m128i v) {
    const __m128i control =
        _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    return EqualBits(v, '?') | EqualBits(v, 0x7F) |
           static_cast<unsigned>(_mm_movemask_epi8(control));
}

// Copies the run (kVector bytes at least) up to the first c, 16 bytes a step; it may write
// the bytes after the run's stop, up to d + (end - s) (as a copy of the whole run would).
LSP_TARGET("sse2")
inline const char* CopyRunUntilSse2(char* d, const char* s, const char* end, char c) {
    for (; end - s > kVector; s += kVector, d += kVector) {
        const __m128i v = LoadVector(s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        const unsigned bits = EqualBits(v, c);
        if (bits != 0) {
            return s + std::countr_zero(bits);
        }
    }
    const auto back = static_cast<std::size_t>(kVector - (end - s));
    const __m128i v = LoadVector(end - kVector);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d - back), v);
    const unsigned bits = TailBits(EqualBits(v, c), s, end);
    return bits != 0 ? s + std::countr_zero(bits) : end;
}
#endif

// The first byte equal to c in [p, end), or end, in word steps.
inline const char* FindByteInWords(const char* p, const char* end, unsigned char c) {
    if constexpr (kWordSteps) {
        for (; end - p >= static_cast<std::ptrdiff_t>(kStep); p += kStep) {
            const Word flags = EqualFlags(Load(p), c);
            if (flags != 0) {
                return p + FirstFlagged(flags);
            }
        }
    }
    while (p < end && static_cast<unsigned char>(*p) != c) {
        ++p;
    }
    return p;
}

// The first byte equal to c in [p, end), or end: 16 bytes a step where the CPU can;
// else GNU libc's search, which is vector code of its own, or, with other C libraries
// (the DLL's), which search a byte at a time, word steps.
inline const char* FindByte(const char* p, const char* end, unsigned char c) {
#if LSP_X86
    if (cpu_paths::Uses(cpu_paths::kSse2)) {
        return end - p >= kVector ? FindByteSse2(p, end, static_cast<char>(c))
                                  : FindByteInWords(p, end, c);
    }
#endif
#if defined(__GLIBC__)
    const void* found = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return found != nullptr ? static_cast<const char*>(found) : end;
#else
    return FindByteInWords(p, end, c);
#endif
}

// Copies n < 8 bytes from s to d with at most two fixed-size moves, which may overlap
// each other but stay within the n bytes: no loop to mispredict.
inline void CopyShort(char* d, const char* s, std::size_t n) {
    if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(d, s, 2);
        std::memcpy(d + n - 2, s + n - 2, 2);
    } else if (n == 1) {
        *d = *s;
    }
}

// Copies n bytes from s to d (not overlapping), a word a step.
inline void CopyInWords(char* d, const char* s, std::size_t n) {
    for (; n >= kStep; n -= kStep, d += kStep, s += kStep) {
        std::memcpy(d, s, kStep);
    }
    for (; n > 0; --n) {
        *d++ = *s++;
    }
}

// Copies n bytes from s to d (not overlapping): GNU libc's copy, elsewhere a word
// a step, which beats the DLL's C library on header lines.
inline void Copy(char* d, const char* s, std::size_t n) {
#if defined(__GLIBC__)
    std::memcpy(d, s, n);
#else
    CopyInWords(d, s, n);
#endif
}

// Copies the bytes from s up to the first c in [s, end), or to end, to d, and returns
// where it stopped; writes nothing past what it copies. In word steps while whole
// words lie before `end`.
inline const char* CopyUntilInWords(char* d, const char* s, const char* end, unsigned char c) {
    if constexpr (kWordSteps) {
        for (; end - s >= static_cast<std::ptrdiff_t>(kStep); s += kStep, d += kStep) {
            const Word x = Load(s);
            const Word flags = EqualFlags(x, c);
            if (flags != 0) {
                const std::size_t n = FirstFlagged(flags);
                CopyShort(d, s, n);
                return s + n;
            }
            std::memcpy(d, &x, sizeof x);
        }
    }
    for (; s < end && static_cast<unsigned char>(*s) != c; ++s, ++d) {
        *d = *s;
    }
    return s;
}

// CopyUntilInWords, or the C library's search and copy where they are fast.
inline const char* CopyUntil(char* d, const char* s, const char* end, unsigned char c) {
#if defined(__GLIBC__)
    const char* const found = FindByte(s, end, c);
    std::memcpy(d, s, static_cast<std::size_t>(found - s));
    return found;
#else
    return CopyUntilInWords(d, s, end, c);
#endif
}

// A run this long is copied in word steps even where the C library is fast: calling
// it costs more.
inline constexpr std::ptrdiff_t kShortRun = 16;

// CopyUntil for a run that is mostly short (the plain text between encoded words), in the
// scalar code: its first kShortRun bytes in word steps, the rest of a longer one (most of
// a Received: line) by CopyUntil.
inline const char* CopyRunUntilInWords(char* d, const char* s, const char* end, unsigned char c) {
    const char* const shortEnd = end - s > kShortRun ? s + kShortRun : end;
    const char* const stop = CopyUntilInWords(d, s, shortEnd, c);
    if (stop != shortEnd || shortEnd == end) {
        return stop;
    }
    return CopyUntil(d + (shortEnd - s), shortEnd, end, c);
}

// CopyUntil for the plain text between encoded words. Unlike CopyUntil it may write the
// bytes after the run's stop, up to d + (end - s), as a copy of the whole run would.
inline const char* CopyRunUntil(char* d, const char* s, const char* end, unsigned char c) {
#if LSP_X86
    if (cpu_paths::Uses(cpu_paths::kSse2) && end - s >= kVector) {
        return CopyRunUntilSse2(d, s, end, static_cast<char>(c));
    }
#endif
    return CopyRunUntilInWords(d, s, end, c);
}

// The first '=' followed by '?' in [p, end), or end: where an encoded word may start.
inline const char* FindWordStartInWords(const char* p, const char* end) {
    while (end - p >= 2) {
        p = FindByte(p, end - 1, '=');
        if (p == end - 1) {
            return end;
        }
        if (p[1] == '?') {
            return p;
        }
        ++p;
    }
    return end;
}

inline const char* FindWordStart(const char* p, const char* end) {
#if LSP_X86
    if (cpu_paths::Uses(cpu_paths::kSse2) && end - p > kVector) {
        return FindWordStartSse2(p, end);
    }
#endif
    return FindWordStartInWords(p, end);
}

// The first line feed in [p, end) that "--" follows within [p, end), or end: where a
// boundary line of a multipart body may start.
inline const char* FindDashLineInWords(const char* p, const char* end) {
    for (; end - p >= 3; ++p) {
        p = FindByte(p, end - 2, '\n');
        if (p == end - 2) {
            return end;
        }
        if (p[1] == '-' && p[2] == '-') {
            return p;
        }
    }
    return end;
}

#if LSP_X86
// The bytes of the 16 at p that start "--", as bytes of 0xFF.
[[gnu::always_inline]] LSP_TARGET("sse2") inline __m128i Dashes(const char* p) {
    return _mm_and_si128(_mm_cmpeq_epi8(LoadVector(p), _mm_set1_epi8('-')),
                         _mm_cmpeq_epi8(LoadVector(p + 1), _mm_set1_epi8('-')));
}

// "--" looked for 64 bytes a step, one test a step (a base64 attachment has none, text
// seldom), then whether a line feed stands before it; the last bytes by word steps.
LSP_TARGET("sse2") inline const char* FindDashLineSse2(const char* p, const char* end) {
    for (const char* q = p + 1; end - q >= kVector + 1;) {
        if (end - q >= 4 * kVector + 1 &&
            HighBits(_mm_or_si128(
                _mm_or_si128(Dashes(q), Dashes(q + kVector)),
                _mm_or_si128(Dashes(q + 2 * kVector), Dashes(q + 3 * kVector)))) == 0) {
            q += 4 * kVector;
            p = q - 1;
            continue;
        }
        for (unsigned bits = HighBits(Dashes(q)); bits != 0; bits &= bits - 1) {
            const char* const at = q + std::countr_zero(bits);
            if (at[-1] == '\n') {
                return at - 1;
            }
        }
        q += kVector;
        p = q - 1;
    }
    return FindDashLineInWords(p, end);
}
#endif

inline const char* FindDashLine(const char* p, const char* end) {
#if LSP_X86
    if (cpu_paths::Uses(cpu_paths::kSse2)) {
        return FindDashLineSse2(p, end);
    }
#endif
    return FindDashLineInWords(p, end);
}

// The first byte of 0x80 or above in [p, end), or end, in word steps.
inline const char* FindHighByteInWords(const char* p, const char* end) {
    if constexpr (kWordSteps) {
        for (; end - p >= static_cast<std::ptrdiff_t>(kStep); p += kStep) {
            const Word high = Load(p) & kHigh;
            if (high != 0) {
                return p + FirstFlagged(high);
            }
        }
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80) {
        ++p;
    }
    return p;
}

// The first byte of 0x80 or above in [p, end), or end.
inline const char* FindHighByte(const char* p, const char* end) {
#if LSP_X86
    if (cpu_paths::Uses(cpu_paths::kSse2) && end - p >= kVector) {
        return FindHighByteSse2(p, end);
    }
#endif
    return FindHighByteInWords(p, end);
}

#if LSP_X86
// FindHighByte for long runs (a body's ASCII text): 64 bytes a step, one test a step.
LSP_TARGET("sse2") inline const char* FindHighByteInLongSse2(const char* p, const char* end) {
    for (; end - p >= 4 * kVector; p += 4 * kVector) {
        const __m128i any =
            _mm_or_si128(_mm_or_si128(LoadVector(p), LoadVector(p + kVector)),
                         _mm_or_si128(LoadVector(p + 2 * kVector), LoadVector(p + 3 * kVector)));
        if (HighBits(any) != 0) {
            break;
        }
    }
    return end - p >= kVector ? FindHighByteSse2(p, end) : FindHighByteInWords(p, end);
}
#endif

inline const char* FindHighByteInLong(const char* p, const char* end) {
#if LSP_X86
    if (cpu_paths::Uses(cpu_paths::kSse2)) {
        return FindHighByteInLongSse2(p, end);
    }
#endif
    return FindHighByteInWords(p, end);
}

// Whether a byte of 0x80 or above lies in [p, end): raw 8-bit text, or a word's.
inline bool HasHighByte(const char* p, const char* end) {
    return FindHighByte(p, end) != end;
}

// The stops of a charset or encoding name among a word's bytes: '?', DEL or a byte
// below 0x20, flagged as by ZeroFlags (the lowest flag exact).
inline Word NameStopFlags(Word x) {
    return EqualFlags(x, '?') | EqualFlags(x, 0x7F) | BelowFlags(x, 0x20);
}

// The first '?' or ASCII control character at or after p, looked for a word at a time
// while whole words lie before `end`; the text ends with a NUL at `end` at the latest.
inline const char* FindNameStopInWords(const char* p, const char* end) {
    if constexpr (kWordSteps) {
        for (; end - p >= static_cast<std::ptrdiff_t>(kStep); p += kStep) {
            const Word stops = NameStopFlags(Load(p));
            if (stops != 0) {
                return p + FirstFlagged(stops);
            }
        }
    }
    while (*p != '?' && !IsAsciiControl(*p)) {
        ++p;
    }
    return p;
}

#if LSP_X86
LSP_TARGET("sse2") inline const char* FindNameStopSse2(const char* p, const char* end) {
    for (; end - p >= kVector; p += kVector) {
        const unsigned bits = NameStopBits(LoadVector(p));
        if (bits != 0) {
            return p + std::countr_zero(bits);
        }
    }
    return FindNameStopInWords(p, end);
}
#endif

inline const char* FindNameStop(const char* p, const char* end) {
#if LSP_X86
    if (cpu_paths::Uses(cpu_paths::kSse2)) {
        return FindNameStopSse2(p, end);
    }
#endif
    return FindNameStopInWords(p, end);
}

}  // namespace byte_runs
