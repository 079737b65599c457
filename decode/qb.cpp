/*
 * Decodes the text of one encoded word, Q or Base64, from a NUL-terminated string into the
 * caller's buffer. Two maps built at compile time classify the input bytes. Both decoders send
 * each decoded byte through PutDecoded, which translates it and leaves the final form to
 * EmitDecodedByte, then report where reading and writing stopped. Neither is told the size of the
 * buffer, so the caller must provide the room.
 */
#include "decode/qb.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace {

struct ClassMap {
    std::uint16_t of[256];
};

constexpr ClassMap BuildBase64Classes() {
    ClassMap m{};
    // Comes first, since a byte left at zero would pass for 'A', whose value is 0.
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
    // The letters and digits have used up 0 to 61, so '+' gets 62 and '/' 63.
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

// True when each value from 0 to 63 belongs to exactly one byte and every other byte holds exactly
// one class flag.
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

// Lies above every digit value (0 to 15), so one comparison tells the two apart.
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

inline unsigned char Byte(const char* p) {
    return static_cast<unsigned char>(*p);
}

// NUL counts as a control too, so DecodeQ must test for the end of the text first.
inline bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Stores one decoded byte, translated when a table is given.
inline char* PutDecoded(char* o, unsigned byte, const unsigned char* table, int html) {
    const unsigned char b = static_cast<unsigned char>(byte);
    *o = static_cast<char>(table != nullptr ? table[b] : b);
    // Runs after the translation, so the checks for '<' and line breaks see the translated byte.
    return EmitDecodedByte(o, html);
}

}  // namespace

const std::uint16_t (&Base64Classes)[256] = kBase64.of;

// Rewrites the byte in place. A NUL, CR or LF becomes a space, as it would otherwise end the text
// or break its line. An escaped '<' takes four positions, so "=3C" grows from three characters to
// four.
char* EmitDecodedByte(char* out, int html) {
    switch (*out) {
        case '<':
            if (html != 0) {
                static constexpr char kEscaped[] = {'&', 'L', 'T', ';'};
                std::memcpy(out, kEscaped, sizeof kEscaped);
                return out + sizeof kEscaped;
            }
            break;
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

int DecodeQ(const char* in, char* out, const char** nextIn, char** nextOut, CharsetIndex charset,
            int html) {
    const unsigned char* table = TableFor(charset);
    const char* p = in;
    char* o = out;
    for (;;) {
        const unsigned char c = Byte(p);
        if (c == '=') {
            // Each look-ahead only after the byte before it proved not to be the end.
            const unsigned char hi = kHex.value[Byte(p + 1)];
            if (hi != kNotHex && kHex.value[Byte(p + 2)] != kNotHex) {
                // For "=41", 4 * 16 + 1 gives 0x41, 'A'.
                o = PutDecoded(o, hi * 16u + kHex.value[Byte(p + 2)], table, html);
                p += 3;
                continue;
            }
            if (p[1] == '\r' && p[2] == '\n') {  // soft line break
                p += 3;
                continue;
            }
            // Any other '=' leaves this branch and is copied as a literal, so "=ZZ" comes out
            // unchanged.
            if (p[1] == '=') {
                // Produces nothing; one step, so "==F2" still decodes "=F2".
                p += 1;
                continue;
            }
        } else if (c == '\0') {
            *o = '\0';  // a word cut off by the end of the text still counts
            // Both positions stay on their NUL, not past it.
            break;
        } else if (IsControl(c)) {
            *nextIn = in;
            *nextOut = out;
            // Both positions are back at the start, so whatever was already written counts for
            // nothing.
            return -1;
        } else if (c == '?' && p[1] == '=') {
            p += 2;
            break;
        } else if (c == '_') {
            *o++ = ' ';
            ++p;
            continue;
        }
        // Literal characters are neither translated nor escaped.
        *o++ = static_cast<char>(c);
        ++p;
    }
    *nextIn = p;
    *nextOut = o;
    return 0;
}

int DecodeB(const char* in, char* out, const char** nextIn, char** nextOut, CharsetIndex charset,
            int html) {
    const unsigned char* table = TableFor(charset);
    const char* p = in;
    char* o = out;
    unsigned s[4] = {};
    unsigned char ender = 0;
    for (;;) {
        int count = 0;
        while (count < 4) {
            const unsigned char c = Byte(p);
            // The terminator is not stepped over, so the look-ahead after the loop stays inside
            // the text.
            if (c != '\0') {
                ++p;
            }
            const std::uint16_t cls = kBase64.of[c];
            if ((cls & kB64Skip) != 0) {
                // Leaves `count` alone, so a group of four may be spread over skipped bytes.
                continue;
            }
            if ((cls & kB64EndsGroup) != 0) {
                ender = c;
                break;
            }
            s[count++] = cls;
        }
        // A lone symbol carries six bits, too few for a byte, and is dropped.
        if (count <= 1) {
            break;
        }
        // "QUI=" gives 16, 20, 8: 16 << 2 | 20 >> 4 is 65, 'A'; then (20 << 4 | 8 >> 2) & 0xFF is
        // 66, 'B', and the count of 3 ends the word.
        o = PutDecoded(o, (s[0] << 2 | s[1] >> 4) & 0xFF, table, html);
        if (count == 2) {
            break;
        }
        o = PutDecoded(o, (s[1] << 4 | s[2] >> 2) & 0xFF, table, html);
        if (count == 3) {
            break;
        }
        o = PutDecoded(o, (s[2] << 6 | s[3]) & 0xFF, table, html);
    }
    if (ender == '?' && *p == '=') {
        // The closing "?=" of an unpadded word; an encoded word right after it
        // keeps its opening "=".
        ++p;
    } else {
        // The padding sign that ended the group is already behind `p`; this passes any further
        // ones before the closing "?=".
        while (*p == '=') {
            ++p;
        }
        if (p[0] == '?' && p[1] == '=') {
            p += 2;
        }
    }
    *nextIn = p;
    *nextOut = o;
    return 0;
}

const EncodingEntry EncodingTable[2] = {{'Q', DecodeQ}, {'B', DecodeB}};
