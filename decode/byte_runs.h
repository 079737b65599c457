// byte_runs: searches and copies of the short byte runs a header line is made of, a
// machine word (eight bytes, four in a 32-bit build) a step where the C library's own
// are slow (several times slower than this with the C library the DLL gets under Wine).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "decode/ascii.h"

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

// The first byte equal to c in [p, end), or end. GNU libc's search is vector code
// and wins from a few dozen bytes on; other C libraries' (the DLL's) search a byte at
// a time, which the word steps beat.
inline const char* FindByte(const char* p, const char* end, unsigned char c) {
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

// CopyUntil for a run that is mostly short (the plain text between encoded words):
// its first kShortRun bytes in word steps, the rest of a longer one (most of a
// Received: line) by CopyUntil.
inline const char* CopyRunUntil(char* d, const char* s, const char* end, unsigned char c) {
    const char* const near = end - s > kShortRun ? s + kShortRun : end;
    const char* const stop = CopyUntilInWords(d, s, near, c);
    if (stop != near || near == end) {
        return stop;
    }
    return CopyUntil(d + (near - s), near, end, c);
}

// The first byte of 0x80 or above in [p, end), or end.
inline const char* FindHighByte(const char* p, const char* end) {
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
inline const char* FindNameStop(const char* p, const char* end) {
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

}  // namespace byte_runs
