// ASCII byte classes, one table with small helpers: header names, keywords and charset
// names compare ignoring ASCII case only, and bytes 0x80 and above are never letters,
// digits, blanks or control characters.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t kAsciiControl = 1 << 0;  // 0x00-0x1F and 0x7F
inline constexpr std::uint8_t kAsciiBlank = 1 << 1;    // space and TAB
inline constexpr std::uint8_t kAsciiUpper = 1 << 2;    // A-Z
inline constexpr std::uint8_t kAsciiLower = 1 << 3;    // a-z

struct AsciiClasses {
    std::uint8_t of[256];
};

constexpr AsciiClasses BuildAsciiClasses() {
    AsciiClasses m{};
    for (int c = 0; c < 0x20; ++c) {
        m.of[c] = kAsciiControl;
    }
    m.of[0x7F] = kAsciiControl;
    m.of[static_cast<unsigned char>(' ')] = kAsciiBlank;
    m.of[static_cast<unsigned char>('\t')] |= kAsciiBlank;
    for (int c = 'A'; c <= 'Z'; ++c) {
        m.of[c] = kAsciiUpper;
        m.of[c - 'A' + 'a'] = kAsciiLower;
    }
    return m;
}

inline constexpr AsciiClasses kAsciiClasses = BuildAsciiClasses();

constexpr bool AsciiIs(char c, std::uint8_t classes) {
    return (kAsciiClasses.of[static_cast<unsigned char>(c)] & classes) != 0;
}

constexpr bool IsAsciiControl(char c) {
    return AsciiIs(c, kAsciiControl);
}

constexpr bool IsAsciiBlank(char c) {
    return AsciiIs(c, kAsciiBlank);
}

constexpr bool IsAsciiUpper(char c) {
    return AsciiIs(c, kAsciiUpper);
}

constexpr bool IsAsciiLetter(char c) {
    return AsciiIs(c, kAsciiUpper | kAsciiLower);
}

// ASCII letters folded to lower case, every other byte as it is: one lookup, for every
// character of every charset name.
struct AsciiFold {
    char to[256];
};

constexpr AsciiFold BuildAsciiFold() {
    AsciiFold m{};
    for (int c = 0; c < 256; ++c) {
        const bool upper = (kAsciiClasses.of[c] & kAsciiUpper) != 0;
        m.to[c] = static_cast<char>(upper ? c - 'A' + 'a' : c);
    }
    return m;
}

inline constexpr AsciiFold kAsciiFold = BuildAsciiFold();

constexpr char AsciiLower(char c) {
    return kAsciiFold.to[static_cast<unsigned char>(c)];
}

static_assert(IsAsciiControl('\0') && IsAsciiControl('\x7F') && !IsAsciiControl(' ') &&
              !IsAsciiControl('\x80'));
static_assert(IsAsciiBlank('\t') && IsAsciiControl('\t') && !IsAsciiBlank('\n'));
static_assert(IsAsciiLetter('Z') && IsAsciiLetter('z') && !IsAsciiLetter('@') &&
              !IsAsciiLetter('[') && !IsAsciiLetter('`') && !IsAsciiLetter('{') &&
              !IsAsciiLetter('\xC0'));
static_assert(AsciiLower('Q') == 'q' && AsciiLower('q') == 'q' && AsciiLower('\xC1') == '\xC1');

// The n characters at a and b are equal ignoring ASCII case.
constexpr bool EqualIgnoringAsciiCase(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The first place in [text, end) where the n characters of `word` stand, ignoring ASCII
// case, or null.
constexpr const char* FindIgnoringAsciiCase(const char* text, const char* end, const char* word,
                                            std::size_t n) {
    for (const char* p = text; end - p >= static_cast<std::ptrdiff_t>(n); ++p) {
        if (EqualIgnoringAsciiCase(p, word, n)) {
            return p;
        }
    }
    return nullptr;
}
