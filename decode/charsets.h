// The charsets the decoder knows, their tables into Windows-1251, in-place
// translation, and the charset a message declares in its Content-Type header.
#pragma once

#include <cstddef>
#include <cstdint>

// 0-9: an entry of CharsetTable; 10: an unlisted name accepted anyway;
// negative: no charset.
using CharsetIndex = int;

inline constexpr CharsetIndex kCharsetCount = 10;
inline constexpr CharsetIndex kUnlistedCharset = 10;

struct CharsetEntry {
    const char* name;
    std::int32_t useDeclared;  // nonzero: replaced by the message's declared charset
    const unsigned char* table;
};

extern const CharsetEntry CharsetTable[kCharsetCount];

extern const unsigned char KoiTable[256];
extern const unsigned char DosTable[256];
extern const unsigned char IsoTable[256];

// Index of the entry whose name is exactly `length` characters and equal to `name`
// ignoring ASCII case, or -1.
CharsetIndex MatchCharsetName(const char* name, std::size_t length);

// -1: index negative or >= 10 (nothing changed); 0: index 0 (already CP1251);
// 1: the bytes were translated in place.
int TranslateBytes(unsigned char* buffer, CharsetIndex index, std::size_t count);

// The entry's table when 0 < index < 10, else null.
const unsigned char* TableFor(CharsetIndex index);

// The charset named by the Content-Type header of `rawHeaders`, cached per
// translation once a lookup succeeds; negative when none is found.
CharsetIndex DeclaredCharset(const char* rawHeaders);
void ResetDeclaredCharset();
