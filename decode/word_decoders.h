// The two encodings of an encoded word's text: Q (quoted-printable style) and B (Base64).
#pragma once

#include <cstdint>

// Finishes the decoded byte just stored at `out`: a NUL, CR or LF becomes a space, so
// that decoding never cuts a header line short or starts a new one. Returns the next
// output position.
char* EmitDecodedByte(char* out);

// Where a decoder stopped: just after the word's encoded text, and after its output.
struct WordEnd {
    const char* in;
    char* out;
    bool decodedLessThan;  // a decoded byte is a '<' (for the writer's escape)
    // A Q word's literal '<' is next, at `in`: it is text as sent, never escaped, so the
    // decoder stops before it and the caller copies it and decodes on after it.
    bool atLiteralLessThan;
    // In, when not null: the end of the text (its NUL). The B decoder then reads whole runs
    // of Base64 characters before it a vector at a time, and may write scratch bytes after
    // its output, at most one for each character it read.
    const char* textEnd;
};

// Decoder signature shared by both encodings. `in` is the first character of the
// encoded text. Decoded bytes go through `table` unless it is null. The output holds
// at most one byte per input character. False: the word cannot be decoded, and `end`
// holds the starting positions.
using WordDecoder = bool (*)(const char* in, char* out, const unsigned char* table, WordEnd* end);

// False on an ASCII control character other than a soft line break ("=" CR LF) or the
// end of the text. Stores a NUL without advancing when the text ends before "?=".
bool DecodeQ(const char* in, char* out, const unsigned char* table, WordEnd* end);
// Always true: characters outside the alphabet are skipped; an "=", "?" or the end of
// the text ends the word. Stores no terminator. Reads end->textEnd (see WordEnd).
bool DecodeB(const char* in, char* out, const unsigned char* table, WordEnd* end);

struct EncodingEntry {
    char letter;
    WordDecoder decode;
};
extern const EncodingEntry EncodingTable[2];  // Q, then B

// Base64 value 0-63, or one of the class flags below.
inline constexpr std::uint16_t kB64Whitespace = 0x100;
inline constexpr std::uint16_t kB64Invalid = 0x200;
inline constexpr std::uint16_t kB64Padding = 0x400;
inline constexpr std::uint16_t kB64End = 0x800;
inline constexpr std::uint16_t kB64Skip = kB64Whitespace | kB64Invalid;
inline constexpr std::uint16_t kB64EndsGroup = kB64Padding | kB64End;
extern const std::uint16_t (&Base64Classes)[256];
