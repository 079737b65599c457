/*
 * Finds the table row for a charset name and translates text from that charset to Windows-1251 in
 * place. A row comes from FindCharset or FindCharsetByLabel; TranslateBytes or TranslateRawText
 * then picks the method by the row's kind: a 256-byte table, UTF-8 decoding, or fits of varying
 * length for the upper half. The fits, maps, rows, registry and name indexes are constants built
 * at compile time, each from those defined above it, so their order matters. Static assertions
 * stop the build when a rule the run-time loops count on is broken. No mutable state is shared
 * between calls.
 */
#include "decode/charsets.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/cyrillic_tables.h"
#include "decode/fit_table.h"
#include "decode/utf8.h"

namespace {

using cyrillic_tables::ByteMap;
using cyrillic_tables::kDos;
using cyrillic_tables::kIdentity;
using cyrillic_tables::kIso;
using cyrillic_tables::kKoi;
using cyrillic_tables::kKoi8uBytes;
using cyrillic_tables::kMac;

// TranslateRawText skips the ASCII text before the first 8-bit byte without consulting a table. A
// table that moved a byte below 0x80 would then treat the skipped text and the rest differently,
// and its names and markup would not survive.
constexpr bool AsciiUnchanged(const ByteMap& m) {
    for (int b = 0; b < 0x80; ++b) {
        if (m.to[b] != b) {
            return false;
        }
    }
    return true;
}

// With 256 entries and 256 possible values, no repeat means that each value is hit exactly once,
// so such a table loses nothing. A single repeated target is enough to return false.
constexpr bool IsPermutation(const ByteMap& m) {
    bool seen[256] = {};
    for (unsigned char t : m.to) {
        if (seen[t]) {
            return false;
        }
        seen[t] = true;
    }
    return true;
}

static_assert(AsciiUnchanged(kKoi) && AsciiUnchanged(kKoi8uBytes) && AsciiUnchanged(kDos) &&
              AsciiUnchanged(kIso));
// Only checked for its ASCII half: the permutation rule below is asserted for kIdentity and kKoi
// alone, so do not count on the other tables being reversible.
static_assert(AsciiUnchanged(kMac));
static_assert(IsPermutation(kIdentity) && IsPermutation(kKoi));
// Mac Cyrillic's letters: А-Я at 0x80, а-ю where Windows-1251 has them, я at 0xDF.
static_assert(kMac.to[0x80] == 0xC0 && kMac.to[0x9F] == 0xDF && kMac.to[0xE0] == 0xE0 &&
              kMac.to[0xDF] == 0xFF && kMac.to[0xFF] == 0x88);
// The capital runs as the KOI8-R chart gives them.
static_assert(kKoi.to[0xE0] == 0xDE && kKoi.to[0xE1] == 0xC0 && kKoi.to[0xFF] == 0xDA);

}  // namespace

// References to the arrays inside the constant maps: they share the storage the charset rows point
// at, and keep the size of 256 in their type.
const unsigned char (&KoiTable)[256] = kKoi.to;
const unsigned char (&Koi8uTable)[256] = kKoi8uBytes.to;
const unsigned char (&IdentityTable)[256] = kIdentity.to;
const unsigned char (&DosTable)[256] = kDos.to;
const unsigned char (&IsoTable)[256] = kIso.to;
const unsigned char (&MacCyrillicTable)[256] = kMac.to;

namespace {

// A Latin charset's upper half, each byte as its character's best fit.
struct UpperHalfFits {
    // Indexed by byte minus 0x80, so 0xE9 is entry 0x69. Code that looks up an entry has to rule
    // out ASCII bytes first or mask the index.
    ByteFit of[128];
};

template <std::size_t N>
constexpr UpperHalfFits BuildUpperHalf(const best_fit::ChartRun (&chart)[N]) {
    // Starts with "?" for all 128 bytes, then lets the chart's runs replace the bytes they cover,
    // so a gap in a chart needs no entry of its own.
    UpperHalfFits m{};
    std::fill(std::begin(m.of), std::end(m.of), ByteFit{1, {'?'}});  // a byte left empty
    for (const best_fit::ChartRun& r : chart) {
        for (int b = r.first; b <= r.last; ++b) {
            // A run maps consecutive bytes to consecutive code points. With first 0xC0 and
            // codePoint 0x410, byte 0xC2 gets 0x410 + 2 = 0x412. Bytes in a run must be 0x80 or
            // above, or the index below goes negative, which a constant expression rejects at
            // build time.
            const std::uint16_t entry = fit_table::EntryOf(r.codePoint + (b - r.first));
            ByteFit& f = m.of[b - 0x80];
            // kText divides the entries: below it an entry is the Windows-1251 byte itself or
            // kNoFit, from it on it is a position in the list of longer texts, counted from kText.
            if (entry < fit_table::kText) {
                f = {1,
                     {entry == fit_table::kNoFit ? static_cast<unsigned char>('?')
                                                 : static_cast<unsigned char>(entry)}};
                continue;
            }
            const fit_table::FitText& text = fit_table::kTable.texts[entry - fit_table::kText];
            // The length is stored uncut while the copy below stops at kLongestByteFit. A text
            // that is too long therefore keeps its real length, and FitsOneToLongest sees it and
            // fails the build instead of a shortened fit going unnoticed.
            f.length = text.length;
            for (int i = 0; i < text.length && i < static_cast<int>(kLongestByteFit); ++i) {
                f.bytes[i] = text.bytes[i];
            }
        }
    }
    return m;
}

// Every byte is written as at most kLongestByteFit bytes (the scanner's bound counts on
// it; windows-1258's tone marks as none), none of them a '<' or a control character.
constexpr bool FitsOneToLongest(const UpperHalfFits& m) {
    // Only the upper limit of the length is tested, so a length of 0 passes. The bytes past a
    // fit's length are not looked at.
    for (const ByteFit& f : m.of) {
        if (f.length > kLongestByteFit) {
            return false;
        }
        for (int i = 0; i < f.length; ++i) {
            if (f.bytes[i] == '<' || f.bytes[i] < 0x20 || f.bytes[i] == 0x7F) {
                return false;
            }
        }
    }
    return true;
}

// Also serves the iso-8859-1 row further down, so byte 0x80 under that label becomes the euro
// sign's 0x88 as well.
constexpr UpperHalfFits kWindows1252Fits = BuildUpperHalf(best_fit::kWindows1252Chart);
constexpr UpperHalfFits kIso885915Fits = BuildUpperHalf(best_fit::kIso885915Chart);
constexpr UpperHalfFits kIso88592Fits = BuildUpperHalf(best_fit::kIso88592Chart);
constexpr UpperHalfFits kWindows1250Fits = BuildUpperHalf(best_fit::kWindows1250Chart);
constexpr UpperHalfFits kIso88593Fits = BuildUpperHalf(best_fit::kIso88593Chart);
constexpr UpperHalfFits kIso88594Fits = BuildUpperHalf(best_fit::kIso88594Chart);
constexpr UpperHalfFits kIso885910Fits = BuildUpperHalf(best_fit::kIso885910Chart);
constexpr UpperHalfFits kIso885913Fits = BuildUpperHalf(best_fit::kIso885913Chart);
constexpr UpperHalfFits kIso885914Fits = BuildUpperHalf(best_fit::kIso885914Chart);
constexpr UpperHalfFits kIso885916Fits = BuildUpperHalf(best_fit::kIso885916Chart);
constexpr UpperHalfFits kWindows1254Fits = BuildUpperHalf(best_fit::kWindows1254Chart);
constexpr UpperHalfFits kWindows1257Fits = BuildUpperHalf(best_fit::kWindows1257Chart);
constexpr UpperHalfFits kWindows1258Fits = BuildUpperHalf(best_fit::kWindows1258Chart);
constexpr UpperHalfFits kMacintoshFits = BuildUpperHalf(best_fit::kMacintoshChart);
constexpr UpperHalfFits kIso88596Fits = BuildUpperHalf(best_fit::kIso88596Chart);
constexpr UpperHalfFits kIso88597Fits = BuildUpperHalf(best_fit::kIso88597Chart);
constexpr UpperHalfFits kIso88598Fits = BuildUpperHalf(best_fit::kIso88598Chart);
constexpr UpperHalfFits kWindows874Fits = BuildUpperHalf(best_fit::kWindows874Chart);
constexpr UpperHalfFits kWindows1253Fits = BuildUpperHalf(best_fit::kWindows1253Chart);
constexpr UpperHalfFits kWindows1255Fits = BuildUpperHalf(best_fit::kWindows1255Chart);
constexpr UpperHalfFits kWindows1256Fits = BuildUpperHalf(best_fit::kWindows1256Chart);

// Filled by hand and read by the assertion below. The fits of a new charset are checked only once
// they are listed here.
constexpr const UpperHalfFits* kAllFits[] = {
    &kWindows1252Fits, &kIso885915Fits,   &kIso88592Fits,    &kWindows1250Fits, &kIso88593Fits,
    &kIso88594Fits,    &kIso885910Fits,   &kIso885913Fits,   &kIso885914Fits,   &kIso885916Fits,
    &kWindows1254Fits, &kWindows1257Fits, &kWindows1258Fits, &kMacintoshFits,   &kIso88596Fits,
    &kIso88597Fits,    &kIso88598Fits,    &kWindows874Fits,  &kWindows1253Fits, &kWindows1255Fits,
    &kWindows1256Fits};

constexpr bool AllFitOneToLongest() {
    return std::all_of(std::begin(kAllFits), std::end(kAllFits),
                       [](const UpperHalfFits* m) { return FitsOneToLongest(*m); });
}

static_assert(AllFitOneToLongest());
// UTF-8 grows less than a Latin byte can: TranslatedSizeFor covers both.
static_assert(kUtf8MostPerByte <= kLongestByteFit);
// What 1251 has stays, letters it lacks lose their marks, the rest is "?".
static_assert(kWindows1252Fits.of[0x80 - 0x80].bytes[0] == 0x88);  // €
// The subtraction turns the charset's byte into its place in the upper half: 0xE9 - 0x80 is entry
// 105.
static_assert(kWindows1252Fits.of[0xE9 - 0x80].bytes[0] == 'e');   // é
// One byte in, two out: because of fits like this a translated text can be longer than its source,
// and the caller's buffer needs the room.
static_assert(kWindows1252Fits.of[0xDF - 0x80].length == 2);       // ß: ss
static_assert(kWindows1252Fits.of[0x81 - 0x80].bytes[0] == '?');   // no character
static_assert(kIso88592Fits.of[0xB3 - 0x80].bytes[0] == 'l');      // ł
static_assert(kIso88597Fits.of[0xE1 - 0x80].bytes[0] == '?');      // α: another script
static_assert(kIso88597Fits.of[0xB0 - 0x80].bytes[0] == 0xB0);     // °
static_assert(kWindows1258Fits.of[0xEC - 0x80].length == 0);       // a tone mark: nothing

// A Cyrillic charset's table with every sign Windows-1251 has (° © § ·) as that sign, and
// what it lacks (box drawing, ≤, √) as close as it comes, one byte each: how its text is
// read while TranslateLatin is on. Its letters are the plain table's.
template <std::size_t N>
constexpr ByteMap BuildFitMap(const best_fit::ChartRun (&chart)[N]) {
    // Goes through the same fits as the Latin charsets and then narrows each to one byte.
    const UpperHalfFits fits = BuildUpperHalf(chart);
    ByteMap m = kIdentity;
    for (int b = 0x80; b < 0x100; ++b) {
        // A table translation writes one byte for one, so a fit of two or more bytes, or of none,
        // cannot be kept and turns into "?". The lower half stays as kIdentity has it.
        m.to[b] = fits.of[b - 0x80].length == 1 ? fits.of[b - 0x80].bytes[0] : '?';
    }
    return m;
}

constexpr ByteMap kKoiFit = BuildFitMap(best_fit::kKoi8rChart);
constexpr ByteMap kKoi8uFit = BuildFitMap(best_fit::kKoi8uChart);
constexpr ByteMap kDosFit = BuildFitMap(best_fit::kCp866Chart);
constexpr ByteMap kIsoFit = BuildFitMap(best_fit::kIso88595Chart);
constexpr ByteMap kMacFit = BuildFitMap(best_fit::kMacCyrillicChart);

// Every letter is where the plain table has it; only signs move.
constexpr bool SameLetters(const ByteMap& fit, const ByteMap& plain) {
    for (int b = 0x80; b < 0x100; ++b) {
        // The value tested is the one in the fit map, so the check runs one way. Byte 0xBF of
        // KOI8-R reads as © (0xA9) there, which is no letter, and what the plain table has at 0xBF
        // is not compared.
        const unsigned char t = fit.to[b];
        // In Windows-1251 0xC0 to 0xFF are А to я, and the single values are Ё ё Ґ ґ Є є І і Ї ї.
        // Other letters of that code page are not covered by this check.
        const bool letter = t >= 0xC0 || t == 0xA8 || t == 0xB8 || t == 0xA5 || t == 0xB4 ||
                            t == 0xAA || t == 0xBA || t == 0xB2 || t == 0xB3 || t == 0xAF ||
                            t == 0xBF;
        if (letter && plain.to[b] != t) {
            return false;
        }
    }
    return true;
}

static_assert(SameLetters(kKoiFit, kKoi) && SameLetters(kKoi8uFit, kKoi8uBytes) &&
              SameLetters(kDosFit, kDos) && SameLetters(kIsoFit, kIso) &&
              SameLetters(kMacFit, kMac));
static_assert(kKoiFit.to[0x9C] == 0xB0 && kKoiFit.to[0xBF] == 0xA9);  // ° ©, not њ ї
static_assert(kDosFit.to[0xF9] == '?' && kIsoFit.to[0xFD] == 0xA7);   // ∙, §
static_assert(kIsoFit.to[0x85] == '?' && kDosFit.to[0xC4] == '?');    // a C1 control, ─

// The registry's rows. The names are compared ignoring ASCII case.
constexpr const char* kWindows1251Names[] = {"windows-1251"};
// The Cyrillic and UTF-8 rows keep their names apart from their further labels: FindCharset knows
// "koi8-r" but not "koi8", which only FindCharsetByLabel finds.
constexpr const char* kKoi8rNames[] = {"koi8-r"};
constexpr const char* kKoi8uNames[] = {"koi8-u"};
constexpr const char* kCp866Names[] = {"cp866", "dos-866", "ibm866"};
constexpr const char* kIso88595Names[] = {"iso-8859-5"};
constexpr const char* kUtf8Names[] = {"utf-8"};
constexpr const char* kUnknownNames[] = {"UNKNOWN"};
// DOS mail programs and FidoNet gateways labelled their CP866 text so.
constexpr const char* kAsciiNames[] = {"us-ascii", "+7"};
// The Latin charsets' labels as the WHATWG Encoding Standard lists them, but for
// "us-ascii" and "ascii", which keep the CP866 reading above. It reads all of
// windows-1252's labels as windows-1252; the Latin-1 ones have their own row here.
constexpr const char* kIso88591Names[] = {
    "iso-8859-1", "cp819",      "csisolatin1",     "ibm819", "iso-ir-100", "iso8859-1",
    "iso88591",   "iso_8859-1", "iso_8859-1:1987", "l1",     "latin1"};
constexpr const char* kWindows1252Names[] = {"windows-1252", "cp1252", "x-cp1252",
                                             "ansi_x3.4-1968"};
constexpr const char* kIso885915Names[] = {"iso-8859-15", "csisolatin9", "iso8859-15",
                                           "iso885915",   "iso_8859-15", "l9"};
constexpr const char* kIso88592Names[] = {"iso-8859-2",      "csisolatin2", "iso-ir-101",
                                          "iso8859-2",       "iso88592",    "iso_8859-2",
                                          "iso_8859-2:1987", "l2",          "latin2"};
constexpr const char* kWindows1250Names[] = {"windows-1250", "cp1250", "x-cp1250"};
// Every other single-byte charset of the WHATWG Encoding Standard, with its labels.
constexpr const char* kIso88593Names[] = {"iso-8859-3", "csisolatin3", "iso-ir-109",
                                          "iso8859-3",  "iso88593",    "iso_8859-3",
                                          "l3",         "latin3",      "iso_8859-3:1988"};
constexpr const char* kIso88594Names[] = {"iso-8859-4", "csisolatin4", "iso-ir-110",
                                          "iso8859-4",  "iso88594",    "iso_8859-4",
                                          "l4",         "latin4",      "iso_8859-4:1988"};
constexpr const char* kIso885910Names[] = {"iso-8859-10", "csisolatin6", "iso-ir-157", "iso8859-10",
                                           "iso885910",   "l6",          "latin6"};
constexpr const char* kIso885913Names[] = {"iso-8859-13", "iso8859-13", "iso885913"};
constexpr const char* kIso885914Names[] = {"iso-8859-14", "iso8859-14", "iso885914"};
constexpr const char* kIso885916Names[] = {"iso-8859-16"};
// The iso-8859-9 labels belong to this row too, so text under them is read by the windows-1254
// chart.
constexpr const char* kWindows1254Names[] = {
    "windows-1254", "cp1254",     "csisolatin5", "iso-8859-9", "iso-ir-148",      "iso8859-9",
    "iso88599",     "iso_8859-9", "l5",          "latin5",     "iso_8859-9:1989", "x-cp1254"};
constexpr const char* kWindows1257Names[] = {"windows-1257", "cp1257", "x-cp1257"};
constexpr const char* kWindows1258Names[] = {"windows-1258", "cp1258", "x-cp1258"};
constexpr const char* kMacintoshNames[] = {"macintosh", "csmacintosh", "mac", "x-mac-roman"};
constexpr const char* kIso88596Names[] = {
    "iso-8859-6",       "arabic",   "asmo-708",     "csiso88596e",    "csiso88596i",
    "csisolatinarabic", "ecma-114", "iso-8859-6-e", "iso-8859-6-i",   "iso-ir-127",
    "iso8859-6",        "iso88596", "iso_8859-6",   "iso_8859-6:1987"};
constexpr const char* kIso88597Names[] = {
    "iso-8859-7", "csisolatingreek", "ecma-118", "elot_928",   "greek",           "greek8",
    "iso-ir-126", "iso8859-7",       "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"};
constexpr const char* kIso88598Names[] = {
    "iso-8859-8", "csiso88598e",  "csisolatinhebrew", "hebrew",     "iso-8859-8-e",
    "iso-ir-138", "iso8859-8",    "iso88598",         "iso_8859-8", "iso_8859-8:1988",
    "visual",     "iso-8859-8-i", "csiso88598i",      "logical"};
constexpr const char* kWindows874Names[] = {"windows-874", "dos-874",   "iso-8859-11",
                                            "iso8859-11",  "iso885911", "tis-620"};
constexpr const char* kWindows1253Names[] = {"windows-1253", "cp1253", "x-cp1253"};
constexpr const char* kWindows1255Names[] = {"windows-1255", "cp1255", "x-cp1255"};
constexpr const char* kWindows1256Names[] = {"windows-1256", "cp1256", "x-cp1256"};

// The labels the WHATWG Encoding Standard gives each of these charsets, but their names.
constexpr const char* kWindows1251Labels[] = {"cp1251", "x-cp1251"};
constexpr const char* kKoi8rLabels[] = {"cskoi8r", "koi", "koi8", "koi8_r"};
constexpr const char* kKoi8uLabels[] = {"koi8-ru"};
constexpr const char* kCp866Labels[] = {"866", "csibm866"};
constexpr const char* kIso88595Labels[] = {"csisolatincyrillic", "cyrillic", "iso-ir-144",
                                           "iso8859-5",          "iso88595", "iso_8859-5",
                                           "iso_8859-5:1988"};
constexpr const char* kUtf8Labels[] = {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8",
                                       "utf8", "x-unicode20utf8"};
// Still found in archived mail from Macs.
constexpr const char* kMacCyrillicLabels[] = {"x-mac-cyrillic", "x-mac-ukrainian"};

}  // namespace

// Their readings while TranslateLatin is on: every sign Windows-1251 has, too.
constexpr Charset kKoi8rBestFit{CharsetKind::Table, kKoiFit.to, true, {}};
constexpr Charset kKoi8uBestFit{CharsetKind::Table, kKoi8uFit.to, true, {}};
constexpr Charset kCp866BestFit{CharsetKind::Table, kDosFit.to, true, {}};
constexpr Charset kIso88595BestFit{CharsetKind::Table, kIsoFit.to, true, {}};
constexpr Charset kMacCyrillicBestFit{CharsetKind::Table, kMacFit.to, true, {}};
// Keeps the kind UnknownMarker, so a caller can still tell it from KOI8-R by its kind although
// TranslateBytes runs it through a table like one.
constexpr Charset kUnknownBestFit{CharsetKind::UnknownMarker, kKoiFit.to, true, {}};

// Has no table because its text is already in the target encoding: TranslateBytes returns before
// it would use one, and TranslateRawText must not be given this row.
constexpr Charset kWindows1251{CharsetKind::Windows1251, nullptr, true, kWindows1251Names,
                               kWindows1251Labels};
// The last field links the plain reading to its best-fit one. That second row has no names and is
// not in the registry, so no lookup returns it; it is reached through this pointer.
constexpr Charset kKoi8r{CharsetKind::Table, kKoi.to, true,  kKoi8rNames,
                         kKoi8rLabels,       nullptr, false, Script::Cyrillic,
                         &kKoi8rBestFit};
constexpr Charset kKoi8u{CharsetKind::Table, kKoi8uBytes.to, true,  kKoi8uNames,
                         kKoi8uLabels,       nullptr,        false, Script::Cyrillic,
                         &kKoi8uBestFit};
constexpr Charset kCp866{CharsetKind::Table, kDos.to, true,  kCp866Names,
                         kCp866Labels,       nullptr, false, Script::Cyrillic,
                         &kCp866BestFit};
constexpr Charset kIso88595{CharsetKind::Table, kIso.to, true,  kIso88595Names,
                            kIso88595Labels,    nullptr, false, Script::Cyrillic,
                            &kIso88595BestFit};
constexpr Charset kUtf8{CharsetKind::Utf8, nullptr, true, kUtf8Names, kUtf8Labels};
// Has labels but no name, so FindCharset cannot return it and FindCharsetByLabel can.
constexpr Charset kMacCyrillic{CharsetKind::Table,  kMac.to, true,  {},
                               kMacCyrillicLabels,  nullptr, false, Script::Cyrillic,
                               &kMacCyrillicBestFit};
// Differs from kUtf8 in the flag that is handed to Utf8ToCp1251. It is outside the registry, and
// the kUtf8 row above sets no pointer to it, so code that wants it has to name it.
constexpr Charset kUtf8BestFit{CharsetKind::Utf8, nullptr, true, {}, {}, nullptr, true};
// "UNKNOWN" without a declared charset reads as KOI8-R.
constexpr Charset kUnknown{
    CharsetKind::UnknownMarker, kKoi.to,         true, kUnknownNames, {}, nullptr, false,
    Script::Cyrillic,           &kUnknownBestFit};
// A stand-alone row for text in a charset without a reading here. It is not in the registry, so a
// failed lookup gives a null pointer and not this row; TranslateBytes answers NoTable for it.
constexpr Charset kUnlisted{CharsetKind::Unlisted, nullptr, false, {}};

namespace {

// A charset of another script, written best fit; Latin: its letters are Latin ones.
constexpr Charset SingleByte(std::span<const char* const> names, const UpperHalfFits& fits,
                             Script script) {
    // The labels stay empty: these rows list all their aliases as names. So FindCharset accepts
    // "latin1" by itself, while for Cyrillic charsets an alias such as "cp1251" needs
    // FindCharsetByLabel.
    return {CharsetKind::Latin, nullptr, false, names, {}, fits.of, true, script};
}

}  // namespace

constexpr Charset kIso88591 = SingleByte(kIso88591Names, kWindows1252Fits, Script::Latin);
constexpr Charset kWindows1252 = SingleByte(kWindows1252Names, kWindows1252Fits, Script::Latin);
constexpr Charset kIso885915 = SingleByte(kIso885915Names, kIso885915Fits, Script::Latin);
constexpr Charset kIso88592 = SingleByte(kIso88592Names, kIso88592Fits, Script::Latin);
constexpr Charset kWindows1250 = SingleByte(kWindows1250Names, kWindows1250Fits, Script::Latin);
constexpr Charset kIso88593 = SingleByte(kIso88593Names, kIso88593Fits, Script::Latin);
constexpr Charset kIso88594 = SingleByte(kIso88594Names, kIso88594Fits, Script::Latin);
constexpr Charset kIso885910 = SingleByte(kIso885910Names, kIso885910Fits, Script::Latin);
constexpr Charset kIso885913 = SingleByte(kIso885913Names, kIso885913Fits, Script::Latin);
constexpr Charset kIso885914 = SingleByte(kIso885914Names, kIso885914Fits, Script::Latin);
constexpr Charset kIso885916 = SingleByte(kIso885916Names, kIso885916Fits, Script::Latin);
constexpr Charset kWindows1254 = SingleByte(kWindows1254Names, kWindows1254Fits, Script::Latin);
constexpr Charset kWindows1257 = SingleByte(kWindows1257Names, kWindows1257Fits, Script::Latin);
constexpr Charset kWindows1258 = SingleByte(kWindows1258Names, kWindows1258Fits, Script::Latin);
constexpr Charset kMacintosh = SingleByte(kMacintoshNames, kMacintoshFits, Script::Latin);
constexpr Charset kIso88596 = SingleByte(kIso88596Names, kIso88596Fits, Script::Other);
constexpr Charset kIso88597 = SingleByte(kIso88597Names, kIso88597Fits, Script::Other);
constexpr Charset kIso88598 = SingleByte(kIso88598Names, kIso88598Fits, Script::Other);
constexpr Charset kWindows874 = SingleByte(kWindows874Names, kWindows874Fits, Script::Other);
constexpr Charset kWindows1253 = SingleByte(kWindows1253Names, kWindows1253Fits, Script::Other);
constexpr Charset kWindows1255 = SingleByte(kWindows1255Names, kWindows1255Fits, Script::Other);
constexpr Charset kWindows1256 = SingleByte(kWindows1256Names, kWindows1256Fits, Script::Other);

namespace {

// Reads as CP866, with the same table and the same best-fit row. Since that table leaves ASCII
// unchanged, plain ASCII text comes out as it went in and just the 8-bit bytes are affected.
constexpr Charset kAscii{CharsetKind::Table, kDos.to,       false, kAsciiNames, {}, nullptr, false,
                         Script::Cyrillic,   &kCp866BestFit};

// The source for KnownCharsets and for both name indexes. A row left out here cannot be found by
// name, and an added one changes the counts asserted below.
constexpr const Charset* kRegistry[] = {
    &kWindows1251, &kKoi8r,       &kKoi8u,       &kCp866,       &kIso88595,    &kUnknown,
    &kAscii,       &kUtf8,        &kMacCyrillic, &kIso88591,    &kWindows1252, &kIso885915,
    &kIso88592,    &kWindows1250, &kIso88593,    &kIso88594,    &kIso885910,   &kIso885913,
    &kIso885914,   &kIso885916,   &kWindows1254, &kWindows1257, &kWindows1258, &kMacintosh,
    &kIso88596,    &kIso88597,    &kIso88598,    &kWindows874,  &kWindows1253, &kWindows1255,
    &kWindows1256};

// Every name of every row, in lower case, chained by length: a lookup compares only the
// names of the candidate's length, one lookup a character. The labels have an index of
// their own, asked only when the names have no match.
constexpr std::size_t kLongestName = 20;

using NameList = std::span<const char* const> Charset::*;

// Takes a pointer to member so that one function can count names and labels alike; windows-1251
// adds 1 to the first count and 2 to the second. It must stay constexpr, as the results are array
// sizes.
constexpr std::size_t CountOf(NameList list) {
    return std::accumulate(
        std::begin(kRegistry), std::end(kRegistry), std::size_t{0},
        [list](std::size_t n, const Charset* row) { return n + (row->*list).size(); });
}

constexpr std::size_t kNameCount = CountOf(&Charset::names);
constexpr std::size_t kLabelCount = CountOf(&Charset::labels);
constexpr int kNoName = -1;

template <std::size_t N>
struct NameIndex {
    // Entry i of lower, row and next describe the same name. The text has no explicit end mark,
    // but shorter names are padded with zeros up to kLongestName.
    char lower[N][kLongestName];
    const Charset* row[N];
    int first[kLongestName];  // the first name of each length, or kNoName
    int next[N];              // the next name of the same length, or kNoName
};

constexpr std::size_t LengthOf(const char* name) {
    std::size_t n = 0;
    while (name[n] != '\0') {
        ++n;
    }
    return n;
}

// Builds the chains in two nested passes over the registry. The first names are windows-1251,
// koi8-r, koi8-u, cp866, dos-866 and ibm866, numbered 0 to 5, so for length 6 first[6] is 1,
// next[1] is 2 and next[2] is 5.
template <std::size_t N>
constexpr NameIndex<N> BuildNameIndex(NameList list) {
    // The zeros from this initialization are the padding that SameName compares, so they are
    // needed although nothing reads them in a lookup.
    NameIndex<N> m{};
    // Zero is a valid position, the first name's, so empty chains have to be marked with kNoName
    // explicitly.
    std::fill(std::begin(m.first), std::end(m.first), kNoName);
    int i = 0;
    for (const Charset* row : kRegistry) {
        for (const char* name : row->*list) {
            const std::size_t length = LengthOf(name);
            for (std::size_t k = 0; k < length; ++k) {
                m.lower[i][k] = AsciiLower(name[k]);
            }
            m.row[i] = row;
            m.next[i] = kNoName;
            // Appended to its length's chain: the registry's order is the order tried.
            int* link = &m.first[length];
            // Walks to the end of the chain, whether that is the empty first slot or the next
            // field of the last name. The cost is paid while compiling.
            while (*link != kNoName) {
                link = &m.next[*link];
            }
            *link = i;
            ++i;
        }
    }
    return m;
}

constexpr NameIndex<kNameCount> kNames = BuildNameIndex<kNameCount>(&Charset::names);
constexpr NameIndex<kLabelCount> kLabels = BuildNameIndex<kLabelCount>(&Charset::labels);

// Compares the whole arrays with their zero padding, so a name that is only the beginning of
// another, as "koi8" is of "koi8-r", counts as different.
constexpr bool SameName(const char (&a)[kLongestName], const char (&b)[kLongestName]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

// No two names or labels are equal, and every one fits the index; no name holds the '*'
// a language suffix starts with.
constexpr bool NamesDistinct() {
    // Treats both indexes as one list: positions 0 to 152 are names and 153 to 175 are labels.
    // Each pair is compared once, so a label that repeats a name is caught too; it would never be
    // reached, as the names are asked first.
    for (std::size_t i = 0; i < kNameCount + kLabelCount; ++i) {
        const auto& a = i < kNameCount ? kNames.lower[i] : kLabels.lower[i - kNameCount];
        for (std::size_t j = 0; j < i; ++j) {
            if (SameName(a, j < kNameCount ? kNames.lower[j] : kLabels.lower[j - kNameCount])) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool NamesFit() {
    return std::all_of(std::begin(kRegistry), std::end(kRegistry), [](const Charset* row) {
        const auto fits = [](const char* name) {
            const std::size_t n = LengthOf(name);
            // The length has to stay below kLongestName because it is used as an index into first.
            // An empty name would give an empty charset label a match, and a name with '*' could
            // not be found by FindCharsetByLabel, which cuts its input there.
            return n > 0 && n < kLongestName && std::find(name, name + n, '*') == name + n;
        };
        return std::all_of(row->names.begin(), row->names.end(), fits) &&
               std::all_of(row->labels.begin(), row->labels.end(), fits);
    });
}

static_assert(NamesFit() && NamesDistinct());
// Fails on any added or removed alias, so a change to the lists above has to be confirmed here.
static_assert(kNameCount == 153 && kLabelCount == 23);

// Walks the chain for the given length and returns the row of the first equal name, or null. For
// "KOI8-U" it tries koi8-r, which differs at the sixth character, and then koi8-u, where all 6
// agree. The name needs no NUL at its end, as the length bounds the reading.
template <std::size_t N>
const Charset* Lookup(const NameIndex<N>& index, const char* name, std::size_t length) {
    // Without this test a long name from a message would index past the end of first. An empty
    // name needs no test: no entry has length 0, so its chain is empty.
    if (length >= kLongestName) {
        return nullptr;
    }
    for (int i = index.first[length]; i != kNoName; i = index.next[i]) {
        const char* entry = index.lower[i];
        std::size_t k = 0;
        while (k < length && AsciiLower(name[k]) == entry[k]) {
            ++k;
        }
        // Enough for equality, since the chain holds just entries of this same length.
        if (k == length) {
            return index.row[i];
        }
    }
    return nullptr;
}

}  // namespace

// A view of the static registry, so it stays valid for the life of the program. It includes rows
// without names, such as Mac Cyrillic.
std::span<const Charset* const> KnownCharsets() {
    return kRegistry;
}

// Matches the main names over the full length given: labels are not tried and a language suffix is
// not removed, so "utf-8*en" gives null.
const Charset* FindCharset(const char* name, std::size_t length) {
    return Lookup(kNames, name, length);
}

const Charset* FindCharsetByLabel(const char* name, std::size_t length) {
    // Drops the language suffix of an encoded word's charset: "utf-8*en" is cut at position 5 and
    // looked up as "utf-8". Text that starts with '*' leaves an empty name and finds nothing.
    const auto* star = static_cast<const char*>(std::memchr(name, '*', length));
    const std::size_t cut = star != nullptr ? static_cast<std::size_t>(star - name) : length;
    const Charset* found = Lookup(kNames, name, cut);
    return found != nullptr ? found : Lookup(kLabels, name, cut);
}

// Works in place and returns the new length. The caller provides 128 fits in upperHalf and a
// buffer with room for the longer result, at worst count times kLongestByteFit bytes.
std::size_t LatinToCp1251(unsigned char* buffer, std::size_t count, const ByteFit* upperHalf) {
    // One byte for one while no fit is longer; from the first that is, the rest is
    // measured and written from its end, so that every byte is read before it is
    // overwritten.
    std::size_t i = 0;
    for (; i < count; ++i) {
        const unsigned char b = buffer[i];
        if (b >= 0x80) {
            const ByteFit& f = upperHalf[b - 0x80];
            // Stops before writing, so the bytes before i are final and byte i still holds its
            // source value.
            if (f.length != 1) {
                break;
            }
            buffer[i] = f.bytes[0];
        }
    }
    // Each fit was one byte long, so the text is finished in a single pass and keeps its length.
    if (i == count) {
        return count;
    }
    std::size_t length = i;
    for (std::size_t k = i; k < count; ++k) {
        length += buffer[k] >= 0x80 ? upperHalf[buffer[k] - 0x80].length : 1;
    }
    std::size_t out = length;
    for (std::size_t k = count; k > i;) {
        const unsigned char b = buffer[--k];
        if (b < 0x80) {
            buffer[--out] = b;
            continue;
        }
        const ByteFit& f = upperHalf[b - 0x80];
        out -= f.length;
        std::memcpy(buffer + out, f.bytes, f.length);
    }
    return length;
}

// Translates the whole run in place and reports through the outcome whether anything was done. The
// length pointer may be null; otherwise it receives the new length, also when the text is left
// alone. The buffer needs room for growth plus one byte for the end mark.
TranslateOutcome TranslateBytes(unsigned char* buffer, const Charset& charset, std::size_t count,
                                std::size_t* length) {
    std::size_t translated = count;
    switch (charset.kind) {
        case CharsetKind::Utf8:
            translated = Utf8ToCp1251(buffer, count, charset.bestFit);
            break;
        case CharsetKind::Latin:
            translated = LatinToCp1251(buffer, count, charset.upperHalf);
            break;
        case CharsetKind::Unlisted:
        case CharsetKind::Windows1251:
            // These two kinds leave the buffer untouched and differ in what the caller learns: no
            // reading exists, or none is needed.
            if (length != nullptr) {
                *length = count;
            }
            return charset.kind == CharsetKind::Unlisted ? TranslateOutcome::NoTable
                                                         : TranslateOutcome::AlreadyWindows1251;
        case CharsetKind::Table:
        case CharsetKind::UnknownMarker: {
            const unsigned char* table = charset.table;
            // One byte for one, so translated keeps its starting value of count and no end mark is
            // written below.
            for (std::size_t i = 0; i < count; ++i) {
                buffer[i] = table[buffer[i]];
            }
            break;
        }
    }
    if (translated != count) {
        // Happens only when the length changed. With an unchanged length the byte at buffer[count]
        // is left as the caller had it, so an end mark already there still holds.
        buffer[translated] = 0;  // the run is read as a text from here on
    }
    if (length != nullptr) {
        *length = translated;
    }
    return TranslateOutcome::Translated;
}

// Works in place like TranslateBytes, but for the kinds with a table, UTF-8 and Latin only, and
// adds no end mark itself. The changed flag is only ever raised, never cleared, so a caller may
// gather it over several calls and has to set it to false before the first.
std::size_t TranslateRawText(const Charset& charset, char* text, std::size_t length,
                             bool* changed) {
    // The ASCII text before the first 8-bit byte reads the same in every charset.
    const char* const first = byte_runs::FindHighByte(text, text + length);
    const auto skipped = static_cast<std::size_t>(first - text);
    // Pure ASCII, or empty text, ends here with the changed flag left as it was.
    if (skipped == length) {
        return length;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(text) + skipped;
    const std::size_t rest = length - skipped;
    if (charset.kind == CharsetKind::Utf8) {
        *changed = true;
        // The flag above is raised for any UTF-8 text with an 8-bit byte, without comparing the
        // result. The returned length counts the skipped ASCII part as well, here and for Latin
        // below.
        return skipped + Utf8ToCp1251(bytes, rest, charset.bestFit);
    }
    if (charset.kind == CharsetKind::Latin) {
        // A byte of 0x80 and above changes unless the fit is that same byte (« »).
        for (std::size_t i = 0; i < rest && !*changed; ++i) {
            // The mask keeps the index within 128 entries also for ASCII bytes, whose entry is
            // then ignored by the test for 0x80. 0xE9 & 0x7F is 0x69, the same entry as 0xE9 -
            // 0x80. This scan has to run before the translation, which overwrites the bytes it
            // compares.
            const ByteFit& f = charset.upperHalf[bytes[i] & 0x7F];
            *changed = bytes[i] >= 0x80 && (f.length != 1 || f.bytes[0] != bytes[i]);
        }
        // The skipped ASCII bytes are not passed on: they would stay as they are, and a longer
        // result grows only behind them.
        return skipped + LatinToCp1251(bytes, rest, charset.upperHalf);
    }
    const unsigned char* table = charset.table;
    for (std::size_t i = 0; i < rest; ++i) {
        *changed |= table[bytes[i]] != bytes[i];
        // Comes after the comparison, which needs the source byte. Two bytes are never merged or
        // split here, so the length returned below is the one given.
        bytes[i] = table[bytes[i]];
    }
    return length;
}
