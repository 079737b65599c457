#include "decode/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"

namespace {

// first..last of the upper half hold consecutive code points from codePoint on.
struct ChartRun {
    unsigned char first;
    unsigned char last;
    char16_t codePoint;
};

// The Windows-1251 chart, 0x80-0xFF; 0x98 holds no character.
constexpr ChartRun kChart[] = {
    {0x80, 0x81, 0x0402},  // Ђ Ѓ
    {0x82, 0x82, 0x201A},  // ‚
    {0x83, 0x83, 0x0453},  // ѓ
    {0x84, 0x84, 0x201E},  // „
    {0x85, 0x85, 0x2026},  // …
    {0x86, 0x87, 0x2020},  // † ‡
    {0x88, 0x88, 0x20AC},  // €
    {0x89, 0x89, 0x2030},  // ‰
    {0x8A, 0x8A, 0x0409},  // Љ
    {0x8B, 0x8B, 0x2039},  // ‹
    {0x8C, 0x8C, 0x040A},  // Њ
    {0x8D, 0x8D, 0x040C},  // Ќ
    {0x8E, 0x8E, 0x040B},  // Ћ
    {0x8F, 0x8F, 0x040F},  // Џ
    {0x90, 0x90, 0x0452},  // ђ
    {0x91, 0x92, 0x2018},  // ‘ ’
    {0x93, 0x94, 0x201C},  // “ ”
    {0x95, 0x95, 0x2022},  // •
    {0x96, 0x97, 0x2013},  // – —
    {0x99, 0x99, 0x2122},  // ™
    {0x9A, 0x9A, 0x0459},  // љ
    {0x9B, 0x9B, 0x203A},  // ›
    {0x9C, 0x9C, 0x045A},  // њ
    {0x9D, 0x9D, 0x045C},  // ќ
    {0x9E, 0x9E, 0x045B},  // ћ
    {0x9F, 0x9F, 0x045F},  // џ
    {0xA0, 0xA0, 0x00A0},  // no-break space
    {0xA1, 0xA1, 0x040E},  // Ў
    {0xA2, 0xA2, 0x045E},  // ў
    {0xA3, 0xA3, 0x0408},  // Ј
    {0xA4, 0xA4, 0x00A4},  // ¤
    {0xA5, 0xA5, 0x0490},  // Ґ
    {0xA6, 0xA7, 0x00A6},  // ¦ §
    {0xA8, 0xA8, 0x0401},  // Ё
    {0xA9, 0xA9, 0x00A9},  // ©
    {0xAA, 0xAA, 0x0404},  // Є
    {0xAB, 0xAE, 0x00AB},  // « ¬ soft hyphen ®
    {0xAF, 0xAF, 0x0407},  // Ї
    {0xB0, 0xB1, 0x00B0},  // ° ±
    {0xB2, 0xB2, 0x0406},  // І
    {0xB3, 0xB3, 0x0456},  // і
    {0xB4, 0xB4, 0x0491},  // ґ
    {0xB5, 0xB7, 0x00B5},  // µ ¶ ·
    {0xB8, 0xB8, 0x0451},  // ё
    {0xB9, 0xB9, 0x2116},  // №
    {0xBA, 0xBA, 0x0454},  // є
    {0xBB, 0xBB, 0x00BB},  // »
    {0xBC, 0xBC, 0x0458},  // ј
    {0xBD, 0xBD, 0x0405},  // Ѕ
    {0xBE, 0xBE, 0x0455},  // ѕ
    {0xBF, 0xBF, 0x0457},  // ї
    {0xC0, 0xFF, 0x0410},  // А-я
};

constexpr unsigned char kNoCharacter = 0x98;

struct UpperHalf {
    char16_t codePoint[128];  // of byte 0x80 + i; 0 for none
};

constexpr UpperHalf BuildUpperHalf() {
    UpperHalf h{};
    for (const ChartRun& r : kChart) {
        for (int b = r.first; b <= r.last; ++b) {
            h.codePoint[b - 0x80] = static_cast<char16_t>(r.codePoint + (b - r.first));
        }
    }
    return h;
}

constexpr UpperHalf kUpper = BuildUpperHalf();

// Every byte but 0x98 holds a character outside ASCII and the C1 controls, and no
// two bytes hold the same one, so the way back is unambiguous.
constexpr bool ChartComplete() {
    for (int i = 0; i < 128; ++i) {
        const bool none = kUpper.codePoint[i] == 0;
        if (none != (i + 0x80 == kNoCharacter) || (!none && kUpper.codePoint[i] < 0xA0)) {
            return false;
        }
        for (int j = 0; j < i; ++j) {
            if (!none && kUpper.codePoint[j] == kUpper.codePoint[i]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(ChartComplete());

// А-я, most of Russian text, take a shortcut: 0xC0-0xFF are U+0410-U+044F in order.
constexpr char16_t kFirstLetter = 0x0410;
constexpr char16_t kLastLetter = 0x044F;
constexpr bool LettersInOrder() {
    for (int i = 0; i <= kLastLetter - kFirstLetter; ++i) {
        if (kUpper.codePoint[0xC0 - 0x80 + i] != kFirstLetter + i) {
            return false;
        }
    }
    return true;
}
static_assert(LettersInOrder());
static_assert(kUpper.codePoint[0xB9 - 0x80] == 0x2116 && kUpper.codePoint[0x88 - 0x80] == 0x20AC);

struct Pair {
    char16_t codePoint;
    unsigned char byte;
};

struct ReverseChart {
    Pair pairs[127];  // by code point
};

constexpr ReverseChart BuildReverse() {
    ReverseChart r{};
    std::size_t n = 0;
    for (int i = 0; i < 128; ++i) {
        if (kUpper.codePoint[i] == 0) {
            continue;
        }
        // Insertion sort: the table is small and built once, at compile time.
        std::size_t k = n++;
        while (k > 0 && r.pairs[k - 1].codePoint > kUpper.codePoint[i]) {
            r.pairs[k] = r.pairs[k - 1];
            --k;
        }
        r.pairs[k] = {kUpper.codePoint[i], static_cast<unsigned char>(0x80 + i)};
    }
    return r;
}

constexpr ReverseChart kReverse = BuildReverse();
static_assert(kReverse.pairs[0].codePoint == 0x00A0 && kReverse.pairs[126].codePoint == 0x2122);

// The byte of a code point of 0x80 or above, or "?" when Windows-1251 has none.
constexpr unsigned char Cp1251Byte(std::uint32_t codePoint) {
    if (codePoint >= kFirstLetter && codePoint <= kLastLetter) {
        return static_cast<unsigned char>(0xC0 + (codePoint - kFirstLetter));
    }
    const Pair* end = std::end(kReverse.pairs);
    const Pair* at =
        std::lower_bound(std::begin(kReverse.pairs), end, codePoint,
                         [](const Pair& p, std::uint32_t c) { return p.codePoint < c; });
    return at != end && at->codePoint == codePoint ? at->byte : '?';
}

// The Cyrillic block's first 128 code points, U+0400-U+047F, written D0 80 to D1 BF: their
// bytes by the second byte of the pair (the lead's low bit selects the half), "?" for
// those Windows-1251 lacks. Nearly all of Russian and Ukrainian text: one lookup a letter.
struct CyrillicPairs {
    unsigned char byte[2][64];
};

constexpr CyrillicPairs BuildCyrillicPairs() {
    CyrillicPairs m{};
    for (std::uint32_t c = 0x0400; c < 0x0480; ++c) {
        const std::uint32_t lead = 0xC0 | (c >> 6);
        m.byte[lead & 1][c & 0x3F] = Cp1251Byte(c);
    }
    return m;
}

constexpr CyrillicPairs kCyrillicPairs = BuildCyrillicPairs();
static_assert(kCyrillicPairs.byte[0][0x10] == 0xC0 && kCyrillicPairs.byte[1][0x0F] == 0xFF &&
              kCyrillicPairs.byte[1][0x11] == 0xB8 && kCyrillicPairs.byte[0][0x00] == '?');

}  // namespace

unsigned char Cp1251ByteOf(std::uint32_t codePoint) {
    return Cp1251Byte(codePoint);
}

std::size_t Utf8ToCp1251(unsigned char* buffer, std::size_t count) {
    std::size_t in = 0;
    std::size_t out = 0;  // never past `in`: each output byte stands for one or more read
    while (in < count) {
        const unsigned char lead = buffer[in++];
        if (lead < 0x80) {
            buffer[out++] = lead;
            continue;
        }
        if ((lead == 0xD0 || lead == 0xD1) && in < count && (buffer[in] & 0xC0) == 0x80) {
            buffer[out++] = kCyrillicPairs.byte[lead & 1][buffer[in++] & 0x3F];
            continue;
        }
        const Utf8Lead expected = Utf8LeadOf(lead);
        unsigned char low = expected.low;
        unsigned char high = expected.high;
        // The lead's payload: 5, 4 or 3 bits for one, two or three continuation bytes.
        const int needed = static_cast<int>(expected.follow);
        std::uint32_t codePoint = lead & (0x3Fu >> needed);
        bool whole = needed > 0;
        for (int i = 0; i < needed; ++i) {
            // A byte out of range ends the malformed part unread: it may start the next.
            if (in == count || buffer[in] < low || buffer[in] > high) {
                whole = false;
                break;
            }
            codePoint = (codePoint << 6) | (buffer[in++] & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        buffer[out++] = whole ? Cp1251Byte(codePoint) : '?';
    }
    return out;
}

char* CloseUtf8Run(Utf8Run* run, const char* outputEnd) {
    const auto length = static_cast<std::size_t>(run->end - run->start);
    char* converted =
        run->start + Utf8ToCp1251(reinterpret_cast<unsigned char*>(run->start), length);
    const auto after = static_cast<std::size_t>(outputEnd - run->end);
    if (converted != run->end) {
        std::memmove(converted, run->end, after);
    }
    run->start = nullptr;
    run->end = nullptr;
    return converted + after;
}

char* NoteDecodedWord(Utf8Run* run, char* wordStart, char* wordEnd, bool utf8) {
    if (run->start != nullptr && !(utf8 && wordStart == run->end)) {
        char* const end = CloseUtf8Run(run, wordEnd);
        wordStart -= wordEnd - end;
        wordEnd = end;
    }
    if (utf8) {
        if (run->start == nullptr) {
            run->start = wordStart;
        }
        run->end = wordEnd;
    }
    return wordEnd;
}
