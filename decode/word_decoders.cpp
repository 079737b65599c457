#include "decode/word_decoders.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "decode/ascii.h"
#include "decode/charsets.h"
#include "decode/cpu_paths.h"

#if LSP_X86
#include <tmmintrin.h>
#endif

namespace {

struct ClassMap {
    std::uint16_t of[256];
};

constexpr ClassMap BuildBase64Classes() {
    ClassMap m{};
    std::fill(std::begin(m.of), std::end(m.of), kB64Invalid);
    std::uint16_t value = 0;
    for (int c = 'A'; c <= 'Z'; ++c) {
        m.of[c] = value++;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        m.of[c] = value++;
    }
    for (int c = '0'; c <= '9'; ++c) {
        m.of[c] = value++;
    }
    m.of[static_cast<unsigned char>('+')] = value++;
    m.of[static_cast<unsigned char>('/')] = value;
    for (const unsigned char c : {'\t', '\n', '\r', ' '}) {
        m.of[c] = kB64Whitespace;
    }
    m.of[static_cast<unsigned char>('=')] = kB64Padding;
    m.of[0] = kB64End;
    m.of[static_cast<unsigned char>('?')] = kB64End;
    return m;
}

constexpr ClassMap kBase64 = BuildBase64Classes();

constexpr bool Base64AlphabetComplete() {
    bool seen[64] = {};
    int values = 0;
    for (std::uint16_t c : kBase64.of) {
        if (c < 64) {
            if (seen[c]) {
                return false;
            }
            seen[c] = true;
            ++values;
        } else if (c != kB64Whitespace && c != kB64Invalid && c != kB64Padding && c != kB64End) {
            return false;
        }
    }
    return values == 64;
}
static_assert(Base64AlphabetComplete());
static_assert(kBase64.of[0x2F] == 63 && kBase64.of[0x61] == 26 &&
              kBase64.of[0x80] == kB64Invalid);  // '/', 'a'

constexpr unsigned char kNotHex = 0xFF;

struct HexMap {
    unsigned char value[256];
};

constexpr HexMap BuildHex() {
    HexMap m{};
    std::fill(std::begin(m.value), std::end(m.value), kNotHex);
    for (int c = 0; c < 10; ++c) {
        m.value['0' + c] = static_cast<unsigned char>(c);
    }
    for (int c = 0; c < 6; ++c) {
        m.value['A' + c] = static_cast<unsigned char>(10 + c);
        m.value['a' + c] = static_cast<unsigned char>(10 + c);
    }
    return m;
}

constexpr HexMap kHex = BuildHex();

// Classes of Q text, from the ASCII classes, so that the hot loop asks one table which
// case it is in.
enum QClass : unsigned char {
    kQLiteral,
    kQEquals,
    kQQuestion,
    kQUnderscore,
    kQLessThan,
    kQControl
};

struct QClassMap {
    unsigned char of[256];
};

constexpr QClassMap BuildQClasses() {
    QClassMap m{};
    for (int c = 0; c < 256; ++c) {
        // The terminating NUL included.
        m.of[c] = IsAsciiControl(static_cast<char>(c)) ? kQControl : kQLiteral;
    }
    m.of[static_cast<unsigned char>('=')] = kQEquals;
    m.of[static_cast<unsigned char>('?')] = kQQuestion;
    m.of[static_cast<unsigned char>('_')] = kQUnderscore;
    m.of[static_cast<unsigned char>('<')] = kQLessThan;
    return m;
}

constexpr QClassMap kQClasses = BuildQClasses();
static_assert(kQClasses.of[0] == kQControl && kQClasses.of[0x7F] == kQControl &&
              kQClasses.of[0x80] == kQLiteral &&
              kQClasses.of[static_cast<unsigned char>('A')] == kQLiteral);

// The bytes EmitDecodedByte may change; any other decoded byte is stored as it is.
struct ByteFlags {
    bool of[256];
};

constexpr ByteFlags BuildEmitSpecial() {
    ByteFlags f{};
    for (const unsigned char c : {'<', '\0', '\r', '\n'}) {
        f.of[c] = true;
    }
    return f;
}

constexpr ByteFlags kEmitSpecial = BuildEmitSpecial();

// Without a charset table the decoded bytes go through the identity: one lookup either way.
inline const unsigned char* MapFor(const unsigned char* table) {
    return table != nullptr ? table : IdentityTable;
}

// A decoded byte EmitDecodedByte may change, just stored at `o`; a '<' is noted.
[[gnu::noinline]] char* PutSpecial(char* o, bool& lessThan) {
    lessThan |= *o == '<';
    return EmitDecodedByte(o);
}

// Stores one decoded byte, already translated.
inline char* PutTranslated(char* o, unsigned char b, bool& lessThan) {
    *o = static_cast<char>(b);
    return kEmitSpecial.of[b] ? PutSpecial(o, lessThan) : o + 1;
}

// Stores the three bytes of a whole Base64 group, 24 bits.
inline char* PutGroup(char* o, std::uint32_t bits, const unsigned char* map, bool& lessThan) {
    const unsigned char b0 = map[(bits >> 16) & 0xFF];
    const unsigned char b1 = map[(bits >> 8) & 0xFF];
    const unsigned char b2 = map[bits & 0xFF];
    if ((kEmitSpecial.of[b0] | kEmitSpecial.of[b1] | kEmitSpecial.of[b2]) == 0) {
        o[0] = static_cast<char>(b0);
        o[1] = static_cast<char>(b1);
        o[2] = static_cast<char>(b2);
        return o + 3;
    }
    o = PutTranslated(o, b0, lessThan);
    o = PutTranslated(o, b1, lessThan);
    return PutTranslated(o, b2, lessThan);
}

// Each character's sextet already in its place among a group's 24 bits, by its
// position in the group; kNoSextet for a character outside the alphabet.
inline constexpr std::uint32_t kNoSextet = 0xFFFFFFFF;

struct GroupBitsMap {
    std::uint32_t at[4][256];
};

constexpr GroupBitsMap BuildGroupBits() {
    GroupBitsMap m{};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 256; ++c) {
            const std::uint32_t v = kBase64.of[c];
            m.at[i][c] = v < 64 ? v << (18 - 6 * i) : kNoSextet;
        }
    }
    return m;
}

constexpr GroupBitsMap kGroupBits = BuildGroupBits();
static_assert(kGroupBits.at[0][static_cast<unsigned char>('/')] == 63u << 18 &&
              kGroupBits.at[3][static_cast<unsigned char>('B')] == 1 &&
              kGroupBits.at[2][0] == kNoSextet);

// True, with the group's 24 bits, when the four characters at p are all in the
// alphabet. Each is read only after the one before it proved not to end the text.
inline bool WholeGroup(const unsigned char* p, std::uint32_t* bits) {
    const std::uint32_t a = kGroupBits.at[0][p[0]];
    if (a == kNoSextet) {
        return false;
    }
    const std::uint32_t b = kGroupBits.at[1][p[1]];
    if (b == kNoSextet) {
        return false;
    }
    const std::uint32_t c = kGroupBits.at[2][p[2]];
    if (c == kNoSextet) {
        return false;
    }
    const std::uint32_t d = kGroupBits.at[3][p[3]];
    if (d == kNoSextet) {
        return false;
    }
    *bits = a | b | c | d;
    return true;
}

#if LSP_X86
// Base64 16 characters a step (SSSE3's byte shuffle; the method of Muła and Lemire): each
// character's class from its two halves, its value by an offset per class, the values
// packed into 12 bytes.
struct Base64Run {
    const unsigned char* in;
    char* out;
};

// The three shuffle tables, indexed by a character's low or high four bits. A character is
// outside the alphabet when the bits of its low half's row and its high half's column meet;
// its value is the character plus the offset of its high half ('/' shares its half with '+'
// and takes the entry before).
struct NibbleTable {
    std::int8_t of[16];
};
constexpr NibbleTable kLowRows = {{0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                   0x1A, 0x1B, 0x1B, 0x1B, 0x1A}};
constexpr NibbleTable kHighColumns = {{0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10}};
constexpr NibbleTable kOffsets = {{0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0}};

// The tables agree with the alphabet for every byte: the vector step decodes what the
// scalar groups do.
constexpr bool NibbleTablesMatchTheAlphabet() {
    for (int c = 0; c < 256; ++c) {
        const int low = c & 0x0F;
        const int high = c >> 4;
        const bool outside = (kLowRows.of[low] & kHighColumns.of[high]) != 0;
        const std::uint16_t cls = kBase64.of[c];
        if (outside != (cls >= 64)) {
            return false;
        }
        // Added as a byte, as the vector step adds it: modulo 256.
        const int entry = c == '/' ? 1 : high;  // '/' takes the entry before its half's
        const unsigned offset = static_cast<unsigned char>(kOffsets.of[entry]);
        if (!outside && ((static_cast<unsigned>(c) + offset) & 0xFF) != cls) {
            return false;
        }
    }
    return true;
}
static_assert(NibbleTablesMatchTheAlphabet());

LSP_TARGET("sse2") inline __m128i LoadTable(const NibbleTable& t) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.of));
}

// The 12 bytes of the 16 Base64 characters at `in`, stored with 4 scratch bytes after
// them; false, with nothing stored, when one of them is outside the alphabet.
LSP_TARGET("ssse3") inline bool DecodeSixteen(const unsigned char* in, char* out) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i low4 = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(text, low4);
    const __m128i high = _mm_and_si128(_mm_srli_epi32(text, 4), low4);
    const __m128i outside = _mm_and_si128(_mm_shuffle_epi8(LoadTable(kLowRows), low),
                                          _mm_shuffle_epi8(LoadTable(kHighColumns), high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) {
        return false;
    }
    const __m128i slash = _mm_cmpeq_epi8(text, _mm_set1_epi8('/'));
    const __m128i values =
        _mm_add_epi8(text, _mm_shuffle_epi8(LoadTable(kOffsets), _mm_add_epi8(high, slash)));
    // Pairs of sextets into 12 bits, pairs of those into 24, then each group's three
    // bytes in their order.
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    const __m128i bytes = _mm_shuffle_epi8(
        groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    return true;
}

// Whether one of the 12 bytes at `out` (16 readable) is one EmitDecodedByte changes.
LSP_TARGET("ssse3") inline bool HoldsSpecial(const char* out) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    return (_mm_movemask_epi8(special) & 0xFFF) != 0;
}

// Decodes the whole groups at `in` 16 characters a step while 16 lie before `textEnd`,
// translating by `map` (none: as decoded), as PutGroup does; returns where it stopped.
LSP_TARGET("ssse3")
Base64Run DecodeGroupsSsse3(const unsigned char* in, const unsigned char* textEnd, char* out,
                            const unsigned char* map, bool& lessThan) {
    for (; textEnd - in >= 16 && DecodeSixteen(in, out); in += 16, out += 12) {
        if (map != IdentityTable) {
            for (int i = 0; i < 12; ++i) {
                out[i] = static_cast<char>(map[static_cast<unsigned char>(out[i])]);
            }
        }
        if (HoldsSpecial(out)) {
            for (int i = 0; i < 12; ++i) {
                const auto b = static_cast<unsigned char>(out[i]);
                if (kEmitSpecial.of[b]) {
                    lessThan |= b == '<';
                    EmitDecodedByte(out + i);
                }
            }
        }
    }
    return {in, out};
}
#endif

}  // namespace

const std::uint16_t (&Base64Classes)[256] = kBase64.of;

char* EmitDecodedByte(char* out) {
    switch (*out) {
        case '\0':
        case '\r':
        case '\n':
            *out = ' ';
            break;
        default:
            break;
    }
    return out + 1;
}

bool DecodeQ(const char* in, char* out, const unsigned char* table, WordEnd* end) {
    const unsigned char* map = MapFor(table);
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    char* o = out;
    bool lessThan = false;
    bool literalLessThan = false;
    for (;;) {
        const unsigned char c = *p;
        // Q text is mostly "=XX": that case before any table lookup.
        if (c == '=') {
            // Each look-ahead only after the byte before it proved not to be the end.
            const unsigned char hi = kHex.value[p[1]];
            if (hi != kNotHex && kHex.value[p[2]] != kNotHex) {
                o = PutTranslated(o, map[hi * 16u + kHex.value[p[2]]], lessThan);
                p += 3;
                continue;
            }
            if (p[1] == '\r' && p[2] == '\n') {  // soft line break
                p += 3;
                continue;
            }
            if (p[1] == '=') {
                // Produces nothing; one step, so "==F2" still decodes "=F2".
                p += 1;
                continue;
            }
        }
        const unsigned char cls = kQClasses.of[c];
        if (cls == kQControl) {
            if (c == '\0') {
                *o = '\0';  // a word cut off by the end of the text still counts
                break;
            }
            *end = {in, out, false, false, nullptr};
            return false;
        } else if (cls == kQQuestion && p[1] == '=') {
            p += 2;
            break;
        } else if (cls == kQUnderscore) {
            *o++ = ' ';
            ++p;
            continue;
        } else if (cls == kQLessThan) {
            literalLessThan = true;
            break;
        }
        // Literal characters are not translated.
        *o++ = static_cast<char>(c);
        ++p;
    }
    *end = {reinterpret_cast<const char*>(p), o, lessThan, literalLessThan, nullptr};
    return true;
}

bool DecodeB(const char* in, char* out, const unsigned char* table, WordEnd* end) {
    const unsigned char* map = MapFor(table);
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    char* o = out;
    bool lessThan = false;
    unsigned char ender = 0;
#if LSP_X86
    const auto* const textEnd = reinterpret_cast<const unsigned char*>(end->textEnd);
    const bool vector = textEnd != nullptr && cpu_paths::Uses(cpu_paths::kSsse3);
#endif
    for (;;) {
        std::uint32_t bits = 0;
#if LSP_X86
        if (vector) {
            const Base64Run run = DecodeGroupsSsse3(p, textEnd, o, map, lessThan);
            p = run.in;
            o = run.out;
        }
#endif
        // The run of whole groups in a loop of its own, then one group the long way.
        while (WholeGroup(p, &bits)) {
            o = PutGroup(o, bits, map, lessThan);
            p += 4;
        }
        {
            // A group with skipped characters in it, or the last one.
            std::uint32_t s[4] = {};
            int count = 0;
            while (count < 4) {
                const unsigned char c = *p;
                if (c != '\0') {
                    ++p;
                }
                const std::uint16_t cls = kBase64.of[c];
                if ((cls & kB64Skip) != 0) {
                    continue;
                }
                if ((cls & kB64EndsGroup) != 0) {
                    ender = c;
                    break;
                }
                s[count++] = cls;
            }
            if (count < 4) {
                if (count >= 2) {
                    o = PutTranslated(o, map[(s[0] << 2 | s[1] >> 4) & 0xFF], lessThan);
                }
                if (count == 3) {
                    o = PutTranslated(o, map[(s[1] << 4 | s[2] >> 2) & 0xFF], lessThan);
                }
                break;
            }
            bits = s[0] << 18 | s[1] << 12 | s[2] << 6 | s[3];
        }
        o = PutGroup(o, bits, map, lessThan);
    }
    if (ender == '?' && *p == '=') {
        // The closing "?=" of an unpadded word; an encoded word right after it
        // keeps its opening "=".
        ++p;
    } else {
        while (*p == '=') {
            ++p;
        }
        if (p[0] == '?' && p[1] == '=') {
            p += 2;
        }
    }
    *end = {reinterpret_cast<const char*>(p), o, lessThan, false, nullptr};
    return true;
}

const EncodingEntry EncodingTable[2] = {{'Q', DecodeQ}, {'B', DecodeB}};
