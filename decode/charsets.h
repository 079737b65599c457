// The charsets the decoder knows, their tables into Windows-1251, in-place
// translation, and the charset a message declares in its Content-Type header.
#pragma once

#include <cstddef>
#include <cstdint>

// 0-9: an entry of CharsetTable; 10: an unlisted name accepted anyway;
// kUtf8Charset: UTF-8; negative: no charset.
using CharsetIndex = int;

inline constexpr CharsetIndex kCharsetCount = 10;
inline constexpr CharsetIndex kUnlistedCharset = 10;
// UTF-8, converted to Windows-1251 (decode/utf8.h): DeclaredCharset gives it for a
// declared "utf-8", the scanner for a word labelled "utf-8", both only while
// TranslateUtf8 is on. It is the Windows code page number of UTF-8, far from the
// table's indices, so a longer table can never collide with it.
inline constexpr CharsetIndex kUtf8Charset = 65001;

struct CharsetEntry {
    const char* name;
    std::int32_t useDeclared;  // nonzero: replaced by the message's declared charset
    const unsigned char* table;
};

extern const CharsetEntry CharsetTable[kCharsetCount];

// Each maps every byte, as an unsigned value, to its Windows-1251 byte; 0x00-0x7F
// map to themselves. KoiTable (KOI8-R) is a permutation; Koi8uTable is KoiTable with
// KOI8-U's eight Ukrainian letters.
extern const unsigned char (&KoiTable)[256];
extern const unsigned char (&Koi8uTable)[256];
extern const unsigned char (&DosTable)[256];
extern const unsigned char (&IsoTable)[256];

// True when `entry` is exactly `length` characters long and equal to `name` ignoring
// ASCII case.
bool CharsetNameIs(const char* entry, const char* name, std::size_t length);

// Index of the entry whose name is exactly `length` characters and equal to `name`
// ignoring ASCII case, or -1. Entries are tried in index order.
CharsetIndex MatchCharsetName(const char* name, std::size_t length);

// -1: index negative or >= 10 (nothing changed); 0: index 0 (already CP1251);
// 1: the bytes were translated in place (also for a count of 0). kUtf8Charset also
// gives 1: the bytes are converted from UTF-8 and, when that shortens them, a NUL
// follows the converted bytes (a whole text stays a text).
int TranslateBytes(unsigned char* buffer, CharsetIndex index, std::size_t count);

// The entry's table when 0 < index < 10, else null. Inline: each decoded word asks.
inline const unsigned char* TableFor(CharsetIndex index) {
    return index > 0 && index < kCharsetCount ? CharsetTable[index].table : nullptr;
}

// The charset named by the Content-Type header of `rawHeaders`: 0-9, kUtf8Charset
// for "utf-8" while TranslateUtf8 is on, or negative when none is found (-1 no text,
// -2 out of memory, -3 no "content-type", -4 none at a line start, -5 an HTML type,
// -6 no "charset", -8 no value, -9 unknown value). A success is cached until
// ResetDeclaredCharset, which every translation calls first; failures are not cached.
CharsetIndex DeclaredCharset(const char* rawHeaders);
void ResetDeclaredCharset();
