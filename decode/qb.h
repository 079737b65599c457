// The two encodings of an encoded word: Q (quoted-printable style) and B (Base64).
#pragma once

#include <cstdint>

#include "decode/charsets.h"

// Stores nothing itself: the byte at `out` has been written; with `html` on a '<'
// there becomes "&LT;". Returns the next output position.
char* EmitDecodedByte(char* out, int html);

// Decoder signature shared by both encodings. `in` is the first character of the
// encoded text; the positions after the word are returned through nextIn/nextOut.
using WordDecoder = int (*)(const char* in, char* out, const char** nextIn, char** nextOut,
                            CharsetIndex charset, int html);

int DecodeQ(const char* in, char* out, const char** nextIn, char** nextOut, CharsetIndex charset,
            int html);  // 0 or -1
int DecodeB(const char* in, char* out, const char** nextIn, char** nextOut, CharsetIndex charset,
            int html);  // always 0

struct EncodingEntry {
    char letter;
    WordDecoder decode;
};
extern const EncodingEntry EncodingTable[2];

// Base64 value 0-63, or one of the class flags below.
inline constexpr std::uint16_t kB64Whitespace = 0x100;
inline constexpr std::uint16_t kB64Invalid = 0x200;
inline constexpr std::uint16_t kB64Padding = 0x400;
inline constexpr std::uint16_t kB64End = 0x800;
extern const std::uint16_t Base64Classes[256];
