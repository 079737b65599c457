#include "decode/charsets.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

#include "decode/ascii.h"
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

constexpr bool AsciiUnchanged(const ByteMap& m) {
    for (int b = 0; b < 0x80; ++b) {
        if (m.to[b] != b) {
            return false;
        }
    }
    return true;
}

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
static_assert(AsciiUnchanged(kMac));
static_assert(IsPermutation(kIdentity) && IsPermutation(kKoi));
// Mac Cyrillic's letters: А-Я at 0x80, а-ю where Windows-1251 has them, я at 0xDF.
static_assert(kMac.to[0x80] == 0xC0 && kMac.to[0x9F] == 0xDF && kMac.to[0xE0] == 0xE0 &&
              kMac.to[0xDF] == 0xFF && kMac.to[0xFF] == 0x88);
// The capital runs as the KOI8-R chart gives them.
static_assert(kKoi.to[0xE0] == 0xDE && kKoi.to[0xE1] == 0xC0 && kKoi.to[0xFF] == 0xDA);

}  // namespace

const unsigned char (&KoiTable)[256] = kKoi.to;
const unsigned char (&Koi8uTable)[256] = kKoi8uBytes.to;
const unsigned char (&IdentityTable)[256] = kIdentity.to;
const unsigned char (&DosTable)[256] = kDos.to;
const unsigned char (&IsoTable)[256] = kIso.to;
const unsigned char (&MacCyrillicTable)[256] = kMac.to;

namespace {

// A Latin charset's upper half, each byte as its character's best fit.
struct UpperHalfFits {
    ByteFit of[128];
};

template <std::size_t N>
constexpr UpperHalfFits BuildUpperHalf(const best_fit::ChartRun (&chart)[N]) {
    UpperHalfFits m{};
    std::fill(std::begin(m.of), std::end(m.of), ByteFit{1, {'?'}});  // a byte left empty
    for (const best_fit::ChartRun& r : chart) {
        for (int b = r.first; b <= r.last; ++b) {
            const std::uint16_t entry = fit_table::EntryOf(r.codePoint + (b - r.first));
            ByteFit& f = m.of[b - 0x80];
            if (entry < fit_table::kText) {
                f = {1,
                     {entry == fit_table::kNoFit ? static_cast<unsigned char>('?')
                                                 : static_cast<unsigned char>(entry)}};
                continue;
            }
            const fit_table::FitText& text = fit_table::kTable.texts[entry - fit_table::kText];
            f.length = text.length;
            for (int i = 0; i < text.length && i < static_cast<int>(kLongestByteFit); ++i) {
                f.bytes[i] = text.bytes[i];
            }
        }
    }
    return m;
}

// Every byte is written as one to kLongestByteFit bytes (the scanner's bound counts on
// it), none of them a '<' or a control character.
constexpr bool FitsOneToLongest(const UpperHalfFits& m) {
    for (const ByteFit& f : m.of) {
        if (f.length < 1 || f.length > kLongestByteFit) {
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

constexpr UpperHalfFits kWindows1252Fits = BuildUpperHalf(best_fit::kWindows1252Chart);
constexpr UpperHalfFits kIso885915Fits = BuildUpperHalf(best_fit::kIso885915Chart);
constexpr UpperHalfFits kIso88592Fits = BuildUpperHalf(best_fit::kIso88592Chart);
constexpr UpperHalfFits kWindows1250Fits = BuildUpperHalf(best_fit::kWindows1250Chart);

static_assert(FitsOneToLongest(kWindows1252Fits) && FitsOneToLongest(kIso885915Fits) &&
              FitsOneToLongest(kIso88592Fits) && FitsOneToLongest(kWindows1250Fits));
// UTF-8 grows less than a Latin byte can: TranslatedSizeFor covers both.
static_assert(kUtf8MostPerByte <= kLongestByteFit);
// What 1251 has stays, letters it lacks lose their marks, the rest is "?".
static_assert(kWindows1252Fits.of[0x80 - 0x80].bytes[0] == 0x88);  // €
static_assert(kWindows1252Fits.of[0xE9 - 0x80].bytes[0] == 'e');   // é
static_assert(kWindows1252Fits.of[0xDF - 0x80].length == 2);       // ß: ss
static_assert(kWindows1252Fits.of[0x81 - 0x80].bytes[0] == '?');   // no character
static_assert(kIso88592Fits.of[0xB3 - 0x80].bytes[0] == 'l');      // ł

// The registry's rows. The names are compared ignoring ASCII case.
constexpr const char* kWindows1251Names[] = {"windows-1251"};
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

constexpr Charset kWindows1251{CharsetKind::Windows1251, nullptr, true, kWindows1251Names,
                               kWindows1251Labels};
constexpr Charset kKoi8r{CharsetKind::Table, kKoi.to, true, kKoi8rNames, kKoi8rLabels};
constexpr Charset kKoi8u{CharsetKind::Table, kKoi8uBytes.to, true, kKoi8uNames, kKoi8uLabels};
constexpr Charset kCp866{CharsetKind::Table, kDos.to, true, kCp866Names, kCp866Labels};
constexpr Charset kIso88595{CharsetKind::Table, kIso.to, true, kIso88595Names, kIso88595Labels};
constexpr Charset kUtf8{CharsetKind::Utf8, nullptr, true, kUtf8Names, kUtf8Labels};
constexpr Charset kMacCyrillic{CharsetKind::Table, kMac.to, true, {}, kMacCyrillicLabels};
constexpr Charset kUtf8BestFit{CharsetKind::Utf8, nullptr, true, {}, {}, nullptr, true};
// "UNKNOWN" without a declared charset reads as KOI8-R.
constexpr Charset kUnknown{CharsetKind::Declared, kKoi.to, true, kUnknownNames};
constexpr Charset kUnlisted{CharsetKind::Unlisted, nullptr, false, {}};
constexpr Charset kIso88591{CharsetKind::Latin,  nullptr, false, kIso88591Names, {},
                            kWindows1252Fits.of, true};
constexpr Charset kWindows1252{CharsetKind::Latin,  nullptr, false, kWindows1252Names, {},
                               kWindows1252Fits.of, true};
constexpr Charset kIso885915{CharsetKind::Latin, nullptr, false, kIso885915Names, {},
                             kIso885915Fits.of,  true};
constexpr Charset kIso88592{CharsetKind::Latin, nullptr, false, kIso88592Names, {},
                            kIso88592Fits.of,   true};
constexpr Charset kWindows1250{CharsetKind::Latin,  nullptr, false, kWindows1250Names, {},
                               kWindows1250Fits.of, true};

namespace {

constexpr Charset kAscii{CharsetKind::Table, kDos.to, false, kAsciiNames};

constexpr const Charset* kRegistry[] = {&kWindows1251, &kKoi8r,      &kKoi8u,       &kCp866,
                                        &kIso88595,    &kUnknown,    &kAscii,       &kUtf8,
                                        &kMacCyrillic, &kIso88591,   &kWindows1252, &kIso885915,
                                        &kIso88592,    &kWindows1250};

// Every name of every row, in lower case, chained by length: a lookup compares only the
// names of the candidate's length, one lookup a character. The labels have an index of
// their own, asked only when the names have no match.
constexpr std::size_t kLongestName = 20;

using NameList = std::span<const char* const> Charset::*;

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

template <std::size_t N>
constexpr NameIndex<N> BuildNameIndex(NameList list) {
    NameIndex<N> m{};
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

constexpr bool SameName(const char (&a)[kLongestName], const char (&b)[kLongestName]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

// No two names or labels are equal, and every one fits the index; no name holds the '*'
// a language suffix starts with.
constexpr bool NamesDistinct() {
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
            return n > 0 && n < kLongestName && std::find(name, name + n, '*') == name + n;
        };
        return std::all_of(row->names.begin(), row->names.end(), fits) &&
               std::all_of(row->labels.begin(), row->labels.end(), fits);
    });
}

static_assert(NamesFit() && NamesDistinct());
static_assert(kNameCount == 44 && kLabelCount == 23);

template <std::size_t N>
const Charset* Lookup(const NameIndex<N>& index, const char* name, std::size_t length) {
    if (length >= kLongestName) {
        return nullptr;
    }
    for (int i = index.first[length]; i != kNoName; i = index.next[i]) {
        const char* entry = index.lower[i];
        std::size_t k = 0;
        while (k < length && AsciiLower(name[k]) == entry[k]) {
            ++k;
        }
        if (k == length) {
            return index.row[i];
        }
    }
    return nullptr;
}

}  // namespace

std::span<const Charset* const> KnownCharsets() {
    return kRegistry;
}

const Charset* FindCharset(const char* name, std::size_t length) {
    return Lookup(kNames, name, length);
}

const Charset* FindCharsetByLabel(const char* name, std::size_t length) {
    const auto* star = static_cast<const char*>(std::memchr(name, '*', length));
    const std::size_t cut = star != nullptr ? static_cast<std::size_t>(star - name) : length;
    const Charset* found = Lookup(kNames, name, cut);
    return found != nullptr ? found : Lookup(kLabels, name, cut);
}

std::size_t LatinToCp1251(unsigned char* buffer, std::size_t count, const ByteFit* upperHalf) {
    // One byte for one while no fit is longer; from the first that is, the rest is
    // measured and written from its end, so that every byte is read before it is
    // overwritten.
    std::size_t i = 0;
    for (; i < count; ++i) {
        const unsigned char b = buffer[i];
        if (b >= 0x80) {
            const ByteFit& f = upperHalf[b - 0x80];
            if (f.length != 1) {
                break;
            }
            buffer[i] = f.bytes[0];
        }
    }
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
            if (length != nullptr) {
                *length = count;
            }
            return charset.kind == CharsetKind::Unlisted ? TranslateOutcome::NoTable
                                                         : TranslateOutcome::AlreadyWindows1251;
        case CharsetKind::Table:
        case CharsetKind::Declared: {
            const unsigned char* table = charset.table;
            for (std::size_t i = 0; i < count; ++i) {
                buffer[i] = table[buffer[i]];
            }
            break;
        }
    }
    if (translated != count) {
        buffer[translated] = 0;  // the run is read as a text from here on
    }
    if (length != nullptr) {
        *length = translated;
    }
    return TranslateOutcome::Translated;
}
