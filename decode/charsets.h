// The charset registry: one row for each charset the plug-in knows, with the names that
// select it, what kind it is and its table into Windows-1251; and the in-place
// translation of a byte run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class CharsetKind : std::uint8_t {
    Windows1251,    // the plug-in's own charset: left as it is
    Table,          // translated through its table
    Latin,          // a single-byte charset of another script (Latin ones first), written
                    // best fit, while TranslateLatin is on
    Utf8,           // converted from UTF-8 (decode/utf8.h), while TranslateUtf8 is on
    UnknownMarker,  // "UNKNOWN": read in the message's declared charset, else through its table
    Unlisted,       // a name the registry lacks, accepted while IgnoreCharSet is on: untranslated
};

// What a byte of 0x80 and above of a Latin charset is written as in Windows-1251: one to
// kLongestByteFit bytes.
struct ByteFit {
    unsigned char length;
    unsigned char bytes[3];
};
inline constexpr std::size_t kLongestByteFit = sizeof ByteFit::bytes;

// The script a single-byte charset's letters are of: what its text is weighed as when
// the bytes may overrule its label.
enum class Script : std::uint8_t { Cyrillic, Latin, Other };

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
    const ByteFit* upperHalf = nullptr;  // Latin: bytes 0x80-0xFF, else null
    // Characters Windows-1251 lacks are written as close as it comes (Latin, and UTF-8's
    // reading while TranslateLatin is on), else as "?".
    bool bestFit = false;
    Script script = Script::Cyrillic;
    // A Cyrillic table's reading while TranslateLatin is on: its signs best fit too.
    const Charset* bestFitReading = nullptr;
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
extern const Charset kUtf8BestFit;  // UTF-8 as read while TranslateLatin is on: no names
// The row of the label "UNKNOWN" (CharsetKind::UnknownMarker): a name the registry has,
// whose words are read in the message's declared charset.
extern const Charset kUnknown;
// No row: the stand-in for a name the registry lacks, decoded untranslated while
// IgnoreCharSet is on (CharsetKind::Unlisted).
extern const Charset kUnlisted;
// The Western and Central European charsets (iso-8859-1 is read as windows-1252, as the
// WHATWG Encoding Standard reads it: its 0x80-0x9F are the C1 controls no mail means).
extern const Charset kIso88591;
extern const Charset kWindows1252;
extern const Charset kIso885915;
extern const Charset kIso88592;
extern const Charset kWindows1250;
// Every other single-byte charset of the WHATWG Encoding Standard: the rest of the Latin
// ones, then Arabic, Greek, Hebrew, Thai and the rest.
extern const Charset kIso88593;
extern const Charset kIso88594;
extern const Charset kIso885910;
extern const Charset kIso885913;
extern const Charset kIso885914;
extern const Charset kIso885916;
extern const Charset kWindows1254;
extern const Charset kWindows1257;
extern const Charset kWindows1258;
extern const Charset kMacintosh;
extern const Charset kIso88596;
extern const Charset kIso88597;
extern const Charset kIso88598;
extern const Charset kWindows874;
extern const Charset kWindows1253;
extern const Charset kWindows1255;
extern const Charset kWindows1256;

// Every row of the registry, for tests and oracles.
std::span<const Charset* const> KnownCharsets();

// The charset one of whose names is exactly the `length` characters at `name`, ignoring
// ASCII case, or null. UTF-8 and the Latin charsets are found too: whether they count is
// the caller's switch.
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

// The room TranslateBytes needs for `count` bytes in `charset`: best fit may make a text
// longer than its bytes («ß» is "ss", «½» "1/2").
constexpr std::size_t TranslatedSizeFor(const Charset& charset, std::size_t count) {
    return charset.bestFit ? kLongestByteFit * count : count;
}

// Translates `count` bytes in place (the buffer has room for TranslatedSizeFor) and sets
// *length, if given, to their new length. UTF-8 is converted, a Latin charset written
// best fit; when either changes the length, a NUL follows the translated bytes (a whole
// text stays a text).
TranslateOutcome TranslateBytes(unsigned char* buffer, const Charset& charset, std::size_t count,
                                std::size_t* length = nullptr);

// Writes `count` bytes of a Latin charset in place, best fit, and returns their new length;
// the buffer has room for TranslatedSizeFor.
std::size_t LatinToCp1251(unsigned char* buffer, std::size_t count, const ByteFit* upperHalf);

// Translates raw 8-bit text in place through `charset` (UTF-8 is converted, a Latin
// charset written best fit; the text has room for TranslatedSizeFor); returns the new
// length and sets *changed when a byte changed.
std::size_t TranslateRawText(const Charset& charset, char* text, std::size_t length, bool* changed);
