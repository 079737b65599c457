// byte_runs: searches and copies of the short byte runs a header line is made of, a
// machine word (eight bytes, four in a 32-bit build) a step where the C library's own
// are slow (several times slower than this with the C library the DLL gets under Wine).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// The first byte equal to c in [p, end), or end. GNU libc's search is vector code
// and wins from a few dozen bytes on; other C libraries' (the DLL's) search a byte at
// a time, which the word steps here beat.
inline const char* FindByte(const char* p, const char* end, unsigned char c) {
#if defined(__GLIBC__)
    const void* found = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return found != nullptr ? static_cast<const char*>(found) : end;
#endif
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

// Copies n bytes from s to d (not overlapping): GNU libc's copy, elsewhere a word
// a step, which beats the DLL's C library on header lines.
inline void Copy(char* d, const char* s, std::size_t n) {
#if defined(__GLIBC__)
    std::memcpy(d, s, n);
    return;
#endif
    for (; n >= kStep; n -= kStep, d += kStep, s += kStep) {
        std::memcpy(d, s, kStep);
    }
    for (; n > 0; --n) {
        *d++ = *s++;
    }
}

// Copies the bytes from s up to the first c in [s, end), or to end, to d, and returns
// where it stopped; writes nothing past what it copies. One pass in word steps, or the
// C library's search and copy where they are fast.
inline const char* CopyUntil(char* d, const char* s, const char* end, unsigned char c) {
#if defined(__GLIBC__)
    const char* const found = FindByte(s, end, c);
    std::memcpy(d, s, static_cast<std::size_t>(found - s));
    return found;
#endif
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

}  // namespace byte_runs
