// Searches of the short byte runs a header line is made of, eight bytes a step in a
// 64-bit word where the C library's own search is slow (several times slower than this
// with the C library the DLL gets under Wine).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace byte_runs {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
inline constexpr bool kWordSteps = std::endian::native == std::endian::little;

// The eight bytes at p as one word, the first byte lowest.
inline std::uint64_t Load(const char* p) {
    std::uint64_t x = 0;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// The bytes of x that are zero flagged in their top bits. Only the lowest flag is
// exact (a borrow may flag a byte above it); that is the one a search needs.
inline constexpr std::uint64_t ZeroFlags(std::uint64_t x) {
    return (x - kOnes) & ~x & kHigh;
}

// The bytes of x equal to c, flagged as by ZeroFlags.
inline constexpr std::uint64_t EqualFlags(std::uint64_t x, unsigned char c) {
    return ZeroFlags(x ^ (kOnes * c));
}

// The position of the lowest flagged byte; `flags` is not zero. A 32-bit build counts
// in halves: a 64-bit count there is a library call.
inline constexpr std::size_t FirstFlagged(std::uint64_t flags) {
    if constexpr (sizeof(void*) < sizeof flags) {
        const auto low = static_cast<std::uint32_t>(flags);
        return low != 0 ? static_cast<std::size_t>(std::countr_zero(low)) / 8
                        : 4 + static_cast<std::size_t>(
                                  std::countr_zero(static_cast<std::uint32_t>(flags >> 32))) /
                                  8;
    }
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

static_assert(FirstFlagged(EqualFlags(0x3D42424242423D41ULL, '=')) == 1);
static_assert(FirstFlagged(ZeroFlags(0x0000010000414141ULL)) == 3);
static_assert(EqualFlags(0x4242424242424241ULL, '=') == 0);

// The first byte equal to c in [p, end), or end. GNU libc's search is vector code
// and wins from a few dozen bytes on; other C libraries' (the DLL's) search a byte at
// a time, which the word steps here beat.
inline const char* FindByte(const char* p, const char* end, unsigned char c) {
#if defined(__GLIBC__)
    const void* found = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return found != nullptr ? static_cast<const char*>(found) : end;
#endif
    if constexpr (kWordSteps) {
        for (; end - p >= 8; p += 8) {
            const std::uint64_t flags = EqualFlags(Load(p), c);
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

// Copies n bytes from s to d (not overlapping): GNU libc's copy, elsewhere eight bytes
// a step, which beats the DLL's C library on header lines.
inline void Copy(char* d, const char* s, std::size_t n) {
#if defined(__GLIBC__)
    std::memcpy(d, s, n);
    return;
#endif
    for (; n >= 8; n -= 8, d += 8, s += 8) {
        std::memcpy(d, s, 8);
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
        for (; end - s >= 8; s += 8, d += 8) {
            const std::uint64_t x = Load(s);
            const std::uint64_t flags = EqualFlags(x, c);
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
