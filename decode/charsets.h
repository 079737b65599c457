// The charset registry: one row for each charset the plug-in knows, with the names that
// select it, what kind it is and its table into Windows-1251; and the in-place
// translation of a byte run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class CharsetKind : std::uint8_t {
    Windows1251,  // the plug-in's own charset: left as it is
    Table,        // translated through its table
    Utf8,         // converted from UTF-8 (decode/utf8.h), while TranslateUtf8 is on
    Declared,     // "UNKNOWN": read in the message's declared charset, else through its table
    Unlisted,     // a name the registry lacks, accepted while IgnoreCharSet is on: untranslated
};

struct Charset {
    CharsetKind kind;
    const unsigned char* table;  // byte -> Windows-1251 byte (Table and Declared), else null
    // A Cyrillic charset: a message declaring it says what its raw 8-bit header text is in.
    // us-ascii is not, though 8-bit bytes in words so labelled are read as CP866.
    bool cyrillic;
    std::span<const char* const> names;  // the labels that select it; the first is its own
    // More labels mailers write for it (the WHATWG Encoding Standard's), known only
    // while charset labels are repaired.
    std::span<const char* const> labels = {};
};

// The rows code asks for by what they are: the charsets raw header text is read in, and
// the stand-in for a name the registry lacks.
extern const Charset kWindows1251;
extern const Charset kKoi8r;
extern const Charset kKoi8u;
extern const Charset kCp866;
extern const Charset kIso88595;
extern const Charset kUtf8;
extern const Charset kMacCyrillic;  // known by its labels only
extern const Charset kUnknown;      // "UNKNOWN", the declared-charset marker
extern const Charset kUnlisted;

// Every row of the registry, for tests and oracles.
std::span<const Charset* const> KnownCharsets();

// The charset one of whose names is exactly the `length` characters at `name`, ignoring
// ASCII case, or null. UTF-8 is found too: whether it counts is the caller's switch.
const Charset* FindCharset(const char* name, std::size_t length);

// As FindCharset, by a row's labels too, once a language suffix ("*" and a language
// tag, RFC 2231, 5) is cut off the name: what charset labels that are repaired find.
const Charset* FindCharsetByLabel(const char* name, std::size_t length);

// Each maps every byte, as an unsigned value, to its Windows-1251 byte; 0x00-0x7F map
// to themselves. KoiTable (KOI8-R) is a permutation; Koi8uTable is KoiTable with
// KOI8-U's eight Ukrainian letters. IdentityTable serves the decoders when nothing is
// to be translated.
extern const unsigned char (&KoiTable)[256];
extern const unsigned char (&Koi8uTable)[256];
extern const unsigned char (&DosTable)[256];
extern const unsigned char (&IsoTable)[256];
extern const unsigned char (&MacCyrillicTable)[256];  // '?' for what Windows-1251 lacks
extern const unsigned char (&IdentityTable)[256];

enum class TranslateOutcome : std::uint8_t {
    Translated,          // the bytes were replaced through the table, or converted from UTF-8
    AlreadyWindows1251,  // nothing to do
    NoTable,             // an unlisted charset: nothing changed
};

// Translates `count` bytes in place. UTF-8 is converted; when that shortens the bytes,
// a NUL follows the converted ones (a whole text stays a text).
TranslateOutcome TranslateBytes(unsigned char* buffer, const Charset& charset, std::size_t count);
