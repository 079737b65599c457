// The charsets the decoder knows, their tables into Windows-1251, in-place
// translation, and the charset a message declares in its Content-Type header.
#pragma once

#include <cstddef>
#include <cstdint>

// An entry of CharsetTable, 0-9.
using CharsetIndex = int;
inline constexpr CharsetIndex kCharsetCount = 10;
inline constexpr CharsetIndex kNoEntry = -1;  // a name the table lacks

enum class CharsetKind : std::uint8_t {
    Listed,    // an entry of CharsetTable
    Unlisted,  // a name the table lacks, accepted while IgnoreCharSet is on: not translated
    Utf8,      // UTF-8, converted to Windows-1251 (decode/utf8.h) while TranslateUtf8 is on
};

struct Charset {
    CharsetKind kind;
    CharsetIndex entry;  // the table entry, for a listed charset
};

constexpr Charset ListedCharset(CharsetIndex entry) {
    return {CharsetKind::Listed, entry};
}
inline constexpr Charset kUnlistedCharset{CharsetKind::Unlisted, 0};
inline constexpr Charset kUtf8Charset{CharsetKind::Utf8, 0};

struct CharsetEntry {
    const char* name;
    std::int32_t useDeclared;  // nonzero: replaced by the message's declared charset
    const unsigned char* table;
};

extern const CharsetEntry CharsetTable[kCharsetCount];

// Each maps every byte, as an unsigned value, to its Windows-1251 byte; 0x00-0x7F
// map to themselves. KoiTable (KOI8-R) is a permutation; Koi8uTable is KoiTable with
// KOI8-U's eight Ukrainian letters. IdentityTable serves windows-1251, and the
// decoders when nothing is to be translated.
extern const unsigned char (&KoiTable)[256];
extern const unsigned char (&Koi8uTable)[256];
extern const unsigned char (&DosTable)[256];
extern const unsigned char (&IsoTable)[256];
extern const unsigned char (&IdentityTable)[256];

// The entry whose name is exactly `length` characters and equal to `name` ignoring
// ASCII case, or kNoEntry. Entries are tried in index order.
CharsetIndex MatchCharsetName(const char* name, std::size_t length);

// The table a listed charset translates through: its entry's when 0 < entry < 10,
// else none (windows-1251, unlisted charsets and UTF-8 have none).
inline const unsigned char* TableFor(Charset charset) {
    return charset.kind == CharsetKind::Listed && charset.entry > 0 && charset.entry < kCharsetCount
               ? CharsetTable[charset.entry].table
               : nullptr;
}

enum class TranslateOutcome : std::uint8_t {
    Translated,          // the bytes were replaced through the table, or converted from UTF-8
    AlreadyWindows1251,  // nothing to do
    NoTable,             // an unlisted charset: nothing changed
};

// Translates `count` bytes in place. UTF-8 is converted; when that shortens the bytes,
// a NUL follows the converted ones (a whole text stays a text).
TranslateOutcome TranslateBytes(unsigned char* buffer, Charset charset, std::size_t count);

enum class DeclaredStatus : std::uint8_t {
    Found,               // a table entry, or UTF-8 while UTF-8 is known
    NoHeaderText,        // no raw header block
    NoContentType,       // no "content-type" anywhere
    NotAtLineStart,      // "content-type" only inside lines (such as "X-Content-Type:")
    HtmlType,            // its first line mentions "html": never a declared charset
    NoCharsetParameter,  // no "charset" in the field (its first line and continuations)
    NoValue,             // "charset" with nothing after it
    UnknownValue,        // a value the table lacks
};

struct DeclaredLookup {
    DeclaredStatus status;
    Charset charset;  // when found
};

// The charset named by the Content-Type header of `rawHeaders` (may be null), on any
// line of the field, ignoring ASCII case; "utf-8" counts only when `utf8` is set.
DeclaredLookup DeclaredCharset(const char* rawHeaders, bool utf8);
