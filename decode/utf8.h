// UTF-8 text converted to Windows-1251, for mail whose encoded words (or whose
// Content-Type) say "utf-8". Switched by the TranslateUtf8 option.
#pragma once

#include <cstddef>
#include <cstdint>

// What a UTF-8 lead byte asks for: the continuation bytes that follow it (0: it is no
// lead byte) and the range of the first of them, which rules out overlong forms,
// surrogates and code points past U+10FFFF (RFC 3629); every later one is 0x80-0xBF.
struct Utf8Lead {
    unsigned follow;
    unsigned char low;
    unsigned char high;
};

constexpr Utf8Lead Utf8LeadOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) {
        return {1, 0x80, 0xBF};
    }
    if (b >= 0xE0 && b <= 0xEF) {
        return {2, static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF)};
    }
    if (b >= 0xF0 && b <= 0xF4) {
        return {3, static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF)};
    }
    return {0, 0, 0};
}

// The Windows-1251 byte of a code point of 0x80 or above, or '?' when Windows-1251 has
// none.
unsigned char Cp1251ByteOf(std::uint32_t codePoint);

// Converts `count` bytes of UTF-8 at `buffer` to Windows-1251 in place and returns the
// new length. A character Windows-1251 has becomes its byte, and a malformed sequence one
// "?" per maximal subpart (the WHATWG rule, which Python's "replace" follows too). Any
// other character is one "?", or with `bestFit` as close as Windows-1251 comes (decode/
// best_fit.h: «é» "e", «½» "1/2", a zero-width space nothing). Without `bestFit` the text
// never grows and bytes past the new length are left as they were. With it the text may
// grow, and the buffer needs room for one byte for each byte below 0x80 and
// kUtf8MostPerByte for each other byte; the bytes past the new length, within that room,
// may change.
std::size_t Utf8ToCp1251(unsigned char* buffer, std::size_t count, bool bestFit = false);

// No character's best fit is longer than this many bytes for each byte of its UTF-8.
inline constexpr std::size_t kUtf8MostPerByte = 2;

// The Windows-1251 byte of each two-byte sequence D0 80 to D1 BF (U+0400-U+047F), as
// Utf8ToCp1251 writes it: [best fit][lead & 1][second & 0x3F]. Every one is one byte.
extern const unsigned char (&kUtf8PairBytes)[2][2][64];

// As Utf8ToCp1251, and the `after` bytes that follow the text are moved to follow the
// converted text (the room they need comes on top).
std::size_t Utf8ToCp1251Keeping(unsigned char* buffer, std::size_t count, std::size_t after,
                                bool bestFit);

// The bytes at the end of UTF-8 text that more UTF-8 after it could still change: a
// sequence cut short, and a letter before it with which a mark could make another (и and
// U+0306 are й). At most kUtf8OpenMost.
std::size_t Utf8OpenTail(const char* text, std::size_t length);
inline constexpr std::size_t kUtf8OpenMost = 5;

// Adjacent UTF-8 words in the scanner's output, left as UTF-8 until the run ends and
// then converted together, so that a character a mailer split between two words
// comes out whole.
struct Utf8Run {
    char* start;   // null while no run is open
    char* end;     // just after the run's last word
    bool bestFit;  // characters Windows-1251 lacks are written as close as it comes
};

// Converts the run in place, moves the bytes written after it (up to `outputEnd`) to
// follow the converted bytes, and closes the run. Returns the new output end.
char* CloseUtf8Run(Utf8Run* run, const char* outputEnd);

// Notes a word decoded into wordStart..wordEnd: a UTF-8 word that starts where the open
// run ends joins it; anything else first closes the open run (which moves the word), then
// a UTF-8 word opens a new run, written best fit as its reading says (`bestFit`). Returns
// the word's end.
char* NoteDecodedWord(Utf8Run* run, char* wordStart, char* wordEnd, bool utf8, bool bestFit);
