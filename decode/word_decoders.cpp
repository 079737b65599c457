#include "decode/word_decoders.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "decode/ascii.h"
#include "decode/charsets.h"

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
            *end = {in, out, false, false};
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
    *end = {reinterpret_cast<const char*>(p), o, lessThan, literalLessThan};
    return true;
}

bool DecodeB(const char* in, char* out, const unsigned char* table, WordEnd* end) {
    const unsigned char* map = MapFor(table);
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    char* o = out;
    bool lessThan = false;
    unsigned char ender = 0;
    for (;;) {
        std::uint32_t bits = 0;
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
    *end = {reinterpret_cast<const char*>(p), o, lessThan, false};
    return true;
}

const EncodingEntry EncodingTable[2] = {{'Q', DecodeQ}, {'B', DecodeB}};
