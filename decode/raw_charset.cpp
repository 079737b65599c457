#include "decode/raw_charset.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "decode/byte_runs.h"
#include "decode/charsets.h"
#include "decode/cyrillic_tables.h"
#include "decode/latin_text.h"
#include "decode/letter_model.h"
#include "decode/mac_cyrillic.h"
#include "decode/utf8.h"

namespace {

namespace lm = letter_model;

// A character's code in one reading: its model class in the low six bits, its case
// above them (0 no letter, 1 small, 2 capital), as letter_model::kCase has them.
constexpr unsigned kClassBits = 0x3F;
constexpr unsigned kCaseShift = 6;
constexpr unsigned char kSmallCase = 1U << kCaseShift;
constexpr unsigned char kCapitalCase = 2U << kCaseShift;

struct CodeMap {
    unsigned char of[256];
};

// Windows-1251 byte -> code: ASCII by the model's classes, punctuation marks, the
// model's letters in both cases, and every other byte of 0x80 and above.
constexpr CodeMap BuildCodes() {
    CodeMap m{};
    for (int b = 0; b < 0x80; ++b) {
        m.of[b] = lm::kAsciiClass[b];
    }
    for (int b = 0x80; b < 0x100; ++b) {
        m.of[b] = lm::kOther;
    }
    for (const unsigned char b : lm::kPunctuationMarks) {
        m.of[b] = lm::kPunctuation;
    }
    for (int i = 0; i < lm::kLetterCount; ++i) {
        const auto letter = static_cast<unsigned char>(lm::kFirstLetter + i);
        m.of[lm::kSmall[i]] = letter | kSmallCase;
        m.of[lm::kCapital[i]] = letter | kCapitalCase;
    }
    return m;
}

constexpr CodeMap kCodes = BuildCodes();

constexpr bool IsLetter(unsigned char code) {
    return (code & kClassBits) >= lm::kFirstLetter;
}

// The alphabets a letter's class is in (RawTextStats::alphabets): the small forms in
// Windows-1251 of the letters only East Slavic alphabets and Bulgarian have, and of
// those only Serbian and Macedonian have.
constexpr unsigned char kEastOnly[] = {0xB8, 0xE9, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD,
                                       0xFE, 0xFF, 0xB4, 0xBA, 0xB3, 0xBF, 0xA2};
constexpr unsigned char kSouthOnly[] = {0x90, 0x83, 0xBC, 0x9A, 0x9C, 0x9E, 0x9D, 0x9F, 0xBE};
constexpr unsigned char kEastBit = 1;
constexpr unsigned char kSouthBit = 2;

struct AlphabetMap {
    unsigned char of[lm::kClassCount];
};

constexpr AlphabetMap BuildAlphabets() {
    AlphabetMap m{};
    for (const unsigned char b : kEastOnly) {
        m.of[kCodes.of[b] & kClassBits] = kEastBit;
    }
    for (const unsigned char b : kSouthOnly) {
        m.of[kCodes.of[b] & kClassBits] = kSouthBit;
    }
    return m;
}

constexpr AlphabetMap kAlphabets = BuildAlphabets();
// я and ў East, ћ South, а both; all of them letters of the model.
static_assert(kAlphabets.of[kCodes.of[0xFF] & kClassBits] == kEastBit &&
              kAlphabets.of[kCodes.of[0xA2] & kClassBits] == kEastBit &&
              kAlphabets.of[kCodes.of[0x9E] & kClassBits] == kSouthBit &&
              kAlphabets.of[kCodes.of[0xE0] & kClassBits] == 0);

// The weight of `code` after `previous`, whose own previous character had case
// `beforeCase`.
constexpr int Weight(unsigned beforeCase, unsigned char previous, unsigned char code) {
    const unsigned previousCase = previous >> kCaseShift;
    const unsigned context = previousCase == 0 ? 0 : 3 * beforeCase + previousCase;
    return lm::kPair[previous & kClassBits][code & kClassBits] +
           lm::kCase[context][code >> kCaseShift];
}

static_assert(lm::kClassCount <= static_cast<int>(kClassBits) + 1);
// No two letters share a byte.
constexpr std::ptrdiff_t kLetterBytes = std::ptrdiff_t{2} * lm::kLetterCount;
static_assert(std::count_if(std::begin(kCodes.of), std::end(kCodes.of), IsLetter) == kLetterBytes);
static_assert(lm::kSpace == 0);  // a zero code is the space a run starts after
static_assert(lm::kCaseContexts == 9);
static_assert(kCodes.of[0x61] == lm::kLatin && kCodes.of[0x20] == lm::kSpace &&
              kCodes.of[0x0A] == lm::kSpace && kCodes.of[0x01] == lm::kControl &&
              kCodes.of[0x98] == lm::kOther && kCodes.of[0x97] == lm::kPunctuation);
// Both weighed pairs of a byte cannot overflow the scores before the cap.
static_assert(2LL * 2 * 128 * kWeighedHighBytes < (1LL << 31));
static_assert(lm::kLatin != 0 && lm::kDigit != 0);

// What each byte of 0x80 and above is in each reading's own charset: a letter (bit r
// for reading r), a punctuation mark or space (bit kRawReadingCount + r), or neither.
// The charset says what kind of character a byte is, its table which one: tables also
// map box drawing and control characters, which Windows-1251 lacks, somewhere, and
// there they must not pass for letters or marks.
struct SourceKinds {
    std::uint16_t of[256];
};
static_assert(2 * kRawReadingCount <= 16);

using ByteRange = mac_cyrillic::Range;

template <std::size_t N>
constexpr void Mark(SourceKinds& m, int bit, const ByteRange (&ranges)[N]) {
    for (const ByteRange& range : ranges) {
        for (int b = range.first; b <= range.last; ++b) {
            m.of[b] = static_cast<std::uint16_t>(m.of[b] | 1U << bit);
        }
    }
}

constexpr ByteRange kKoi8rLetters[] = {{0xA3, 0xA3}, {0xB3, 0xB3}, {0xC0, 0xFF}};
constexpr ByteRange kKoi8uLetters[] = {{0xA3, 0xA4}, {0xA6, 0xA7}, {0xAD, 0xAD}, {0xB3, 0xB4},
                                       {0xB6, 0xB7}, {0xBD, 0xBD}, {0xC0, 0xFF}};
constexpr ByteRange kKoi8Marks[] = {{0x9A, 0x9A}, {0x9E, 0x9E}};  // no-break space, middle dot
constexpr ByteRange kCp866Letters[] = {{0x80, 0xAF}, {0xE0, 0xF7}};
constexpr ByteRange kCp866Marks[] = {{0xFA, 0xFA}, {0xFF, 0xFF}};
// All of 0xA1-0xFF but the soft hyphen, the numero sign and the section sign.
constexpr ByteRange kIsoLetters[] = {{0xA1, 0xAC}, {0xAE, 0xEF}, {0xF1, 0xFC}, {0xFE, 0xFF}};
constexpr ByteRange kIsoMarks[] = {{0xA0, 0xA0}, {0xFD, 0xFD}};

constexpr int kMarkBit = kRawReadingCount;

constexpr SourceKinds BuildSourceKinds() {
    SourceKinds m{};
    Mark(m, kReadKoi8r, kKoi8rLetters);
    Mark(m, kReadKoi8u, kKoi8uLetters);
    Mark(m, kReadCp866, kCp866Letters);
    Mark(m, kReadIso88595, kIsoLetters);
    Mark(m, kMarkBit + kReadKoi8r, kKoi8Marks);
    Mark(m, kMarkBit + kReadKoi8u, kKoi8Marks);
    Mark(m, kMarkBit + kReadCp866, kCp866Marks);
    Mark(m, kMarkBit + kReadIso88595, kIsoMarks);
    Mark(m, kReadMacCyrillic, mac_cyrillic::kLetters);
    Mark(m, kMarkBit + kReadMacCyrillic, mac_cyrillic::kMarks);
    for (int b = 0x80; b < 0x100; ++b) {
        const unsigned char code = kCodes.of[b];
        if (IsLetter(code)) {
            m.of[b] = static_cast<std::uint16_t>(m.of[b] | 1U << kReadCp1251);
        } else if (code == lm::kPunctuation) {
            m.of[b] = static_cast<std::uint16_t>(m.of[b] | 1U << (kMarkBit + kReadCp1251));
        }
    }
    return m;
}

constexpr SourceKinds kSourceKinds = BuildSourceKinds();
static_assert(kSourceKinds.of[0xC1] == 0x3B &&
              kSourceKinds.of[0xA6] == (0x0E | 1U << (kMarkBit + kReadMacCyrillic)) &&
              kSourceKinds.of[0xA0] ==
                  (1U << kReadCp866 | 1U << (kMarkBit + kReadIso88595) |
                   1U << (kMarkBit + kReadCp1251) | 1U << (kMarkBit + kReadMacCyrillic)));

// Mac Cyrillic as the detector reads it: a character Windows-1251 lacks, which its table
// makes '?', is no mark here but an "other" character (0x98 holds none in Windows-1251).
struct MacReading {
    unsigned char to[256];
};

constexpr MacReading BuildMacReading() {
    MacReading m{};
    for (int b = 0; b < 0x80; ++b) {
        m.to[b] = static_cast<unsigned char>(b);
    }
    for (const mac_cyrillic::Run& r : mac_cyrillic::kToCp1251) {
        for (int b = r.first; b <= r.last; ++b) {
            const int to = r.target + (b - r.first);
            m.to[b] = static_cast<unsigned char>(to < 0x80 ? 0x98 : to);
        }
    }
    return m;
}

constexpr MacReading kMacReading = BuildMacReading();
static_assert(kMacReading.to[0x80] == 0xC0 && kMacReading.to[0xB2] == 0x98 &&
              kMacReading.to[0xFF] == 0x88);

// A byte's code in one reading: the class of what the table makes of it, where the
// charset agrees on the kind of character; else no letter and no mark.
constexpr unsigned char ReadingCode(unsigned kinds, int reading, unsigned char to) {
    const unsigned char code = kCodes.of[to];
    const bool agrees = IsLetter(code)             ? (kinds >> reading & 1U) != 0
                        : code == lm::kPunctuation ? (kinds >> (kMarkBit + reading) & 1U) != 0
                                                   : true;
    return agrees ? code : static_cast<unsigned char>(lm::kOther);
}

// Every byte's code in each reading, looked up once per byte instead of worked out.
struct ReadingCodes {
    unsigned char of[256][kRawReadingCount];
};

constexpr ReadingCodes BuildReadingCodes() {
    namespace ct = cyrillic_tables;
    const unsigned char* const tables[kRawReadingCount] = {ct::kKoi.to,      ct::kKoi8uBytes.to,
                                                           ct::kDos.to,      ct::kIso.to,
                                                           ct::kIdentity.to, kMacReading.to};
    ReadingCodes m{};
    for (int b = 0; b < 256; ++b) {
        for (int r = 0; r < kRawReadingCount; ++r) {
            m.of[b][r] = ReadingCode(kSourceKinds.of[b], r, tables[r][b]);
        }
    }
    return m;
}

constexpr ReadingCodes kReadingCodes = BuildReadingCodes();
// а in KOI8-R and Windows-1251, А in ISO-8859-5.
static_assert(kReadingCodes.of[0xC1][kReadKoi8r] == kCodes.of[0xE0] &&
              kReadingCodes.of[0xE0][kReadCp1251] == kCodes.of[0xE0] &&
              kReadingCodes.of[0xB0][kReadIso88595] == kCodes.of[0xC0]);

// The open UTF-8 sequence of a run: continuation bytes still to come, the range of the
// next, and the code point so far.
struct Utf8State {
    unsigned follow;
    unsigned char low;
    unsigned char high;
    std::uint32_t codePoint;
};

// Follows one byte of 0x80 and above; true when it completes a character.
inline bool StepUtf8(RawTextStats& stats, Utf8State& state, unsigned char b) {
    if (state.follow > 0) {
        if (b < state.low || b > state.high) {
            stats.utf8Broken = true;
            return false;
        }
        state.codePoint = state.codePoint << 6 | (b & 0x3FU);
        --state.follow;
        state.low = 0x80;
        state.high = 0xBF;
        return state.follow == 0;
    }
    const Utf8Lead lead = Utf8LeadOf(b);
    if (lead.follow == 0) {
        stats.utf8Broken = true;
        return false;
    }
    stats.utf8Multibyte = true;
    // The lead's payload: 5, 4 or 3 bits for one, two or three continuation bytes.
    state = {lead.follow, lead.low, lead.high, b & (0x3FU >> lead.follow)};
    return false;
}

// Latin letters with diacritics (Latin-1 Supplement to Latin Extended-B, less × and ÷):
// Windows-1251 lacks them, the model reads them as the ASCII letters they stand among.
constexpr bool IsLatinLetter(std::uint32_t codePoint) {
    return codePoint >= 0xC0 && codePoint <= 0x24F && codePoint != 0xD7 && codePoint != 0xF7;
}

// Of them, those of Latin-1 (the letters of French, German, Spanish, the Nordic
// languages): plausible even alone («à»), where a letter of the extensions alone is what
// two single-byte Cyrillic letters make by chance.
constexpr bool IsLatin1Letter(std::uint32_t codePoint) {
    return IsLatinLetter(codePoint) && codePoint <= 0xFF;
}

// A multi-byte UTF-8 character's code.
inline unsigned char Utf8Code(std::uint32_t codePoint) {
    // А-я, most of the text: no lookup of the chart.
    if (codePoint >= 0x0410 && codePoint <= 0x044F) {
        return kCodes.of[0xC0 + (codePoint - 0x0410)];
    }
    const unsigned char b = Cp1251ByteOf(codePoint);
    if (b != '?') {
        return kCodes.of[b];
    }
    return IsLatinLetter(codePoint) ? static_cast<unsigned char>(lm::kLatin)
                                    : static_cast<unsigned char>(lm::kOther);
}

// Each reading's code of the previous character and the case of the one before, and
// whether the pair of the previous character and the next still counts; the same for
// the UTF-8 reading, whose previous character may be several bytes back.
struct Neighbours {
    unsigned char code[kRawReadingCount];
    unsigned char beforeCase[kRawReadingCount];
    bool weighed;  // the previous character was a weighed byte of 0x80 and above
    unsigned char utf8Code;
    unsigned char utf8BeforeCase;
    bool utf8Weighed;  // the previous character was a weighed multi-byte character
};

constexpr bool IsAnyLetter(unsigned char code) {
    return IsLetter(code) || code == lm::kLatin;
}

// Weighs the pair of the previous character and `code`, one of which is multi-byte;
// `beside` is the other one (or the previous, when both are).
inline void WeighUtf8(RawTextStats& stats, Neighbours& last, unsigned char code,
                      unsigned char beside) {
    stats.utf8Score += Weight(last.utf8BeforeCase, last.utf8Code, code);
    stats.utf8LetterPairs += IsLetter(code) && IsLetter(last.utf8Code) ? 1 : 0;
    stats.utf8BesideLetters += IsAnyLetter(beside) ? 1 : 0;
    ++stats.utf8Pairs;
    last.utf8BeforeCase = static_cast<unsigned char>(last.utf8Code >> kCaseShift);
    last.utf8Code = code;
}

// Weighs the pairs of the previous (weighed) high byte, or multi-byte character, and an
// ASCII character.
void WeighAfterHigh(RawTextStats& stats, Neighbours& last, unsigned char ascii) {
    const unsigned char code = kCodes.of[ascii];
    if (last.weighed) {
        for (int r = 0; r < kRawReadingCount; ++r) {
            stats.score[r] += Weight(last.beforeCase[r], last.code[r], code);
        }
        ++stats.pairs;
        last.weighed = false;
    }
    if (last.utf8Weighed && !stats.utf8Broken) {
        WeighUtf8(stats, last, code, code);
    }
    last.utf8Weighed = false;
}

// The readings one pass over a text weighs.
enum class Readings : std::uint8_t { All, Utf8, SingleByte };

// AddRawText, of the readings `kWeigh` names; `highBytes` counts the high bytes seen so
// far by this kind of pass (the statistics' own but for a single-byte pass after a UTF-8
// one, which counts its own from 0).
template <Readings kWeigh>
void AddText(RawTextStats& stats, std::uint32_t& highBytes, const unsigned char* text,
             std::size_t length) {
    constexpr bool kWeighsUtf8 = kWeigh != Readings::SingleByte;
    constexpr bool kWeighsSingleByte = kWeigh != Readings::Utf8;
    const unsigned char* p = text;
    const unsigned char* const end = text + length;
    Neighbours last{};  // a run starts after a space
    Utf8State utf8{};
    bool wordStart = true;  // the next high byte starts a word
    while (p < end) {
        if (*p < 0x80) {
            if (utf8.follow > 0) {
                stats.utf8Broken = true;
                utf8.follow = 0;
            }
            if (last.weighed || last.utf8Weighed) {
                WeighAfterHigh(stats, last, *p);
            }
            // Pairs of ASCII characters weigh alike in every reading: only the one
            // before the next high byte matters.
            p = reinterpret_cast<const unsigned char*>(byte_runs::FindHighByte(
                reinterpret_cast<const char*>(p + 1), reinterpret_cast<const char*>(end)));
            if (p == end) {
                break;
            }
            const unsigned char before = kCodes.of[p[-1]];
            std::fill(std::begin(last.code), std::end(last.code), before);
            last.utf8Code = before;
            wordStart = before != lm::kLatin && before != lm::kDigit;
        }
        const unsigned char b = *p++;
        const bool character = kWeighsUtf8 && !stats.utf8Broken && StepUtf8(stats, utf8, b);
        if (highBytes >= kWeighedHighBytes) {
            last.weighed = false;
            last.utf8Weighed = false;
            continue;
        }
        ++highBytes;
        if (kWeighsUtf8) {
            stats.words += wordStart ? 1 : 0;
        }
        wordStart = false;
        if (kWeighsSingleByte) {
            ++stats.pairs;
            const unsigned char* const codes = kReadingCodes.of[b];
            for (int r = 0; r < kRawReadingCount; ++r) {
                const unsigned char code = codes[r];
                stats.score[r] += Weight(last.beforeCase[r], last.code[r], code);
                stats.letterPairs[r] += IsLetter(code) && IsLetter(last.code[r]) ? 1 : 0;
                stats.letters[r] += IsLetter(code) ? 1 : 0;
                stats.smallLetters[r] += (code & ~kClassBits) == kSmallCase ? 1 : 0;
                stats.caseBreaks[r] += (code & ~kClassBits) == kCapitalCase &&
                                               (last.code[r] & ~kClassBits) == kSmallCase
                                           ? 1
                                           : 0;
                stats.alphabets[r] |= kAlphabets.of[code & kClassBits];
                last.beforeCase[r] = static_cast<unsigned char>(last.code[r] >> kCaseShift);
                last.code[r] = code;
            }
            last.weighed = true;
        }
        if (character) {
            const unsigned char code = Utf8Code(utf8.codePoint);
            ++stats.utf8Characters;
            stats.utf8Letters += IsLetter(code) ? 1 : 0;
            stats.utf8LatinLetters += IsLatin1Letter(utf8.codePoint) ? 1 : 0;
            WeighUtf8(stats, last, code, last.utf8Code);
            last.utf8Weighed = true;
        }
    }
    if (utf8.follow > 0) {
        stats.utf8Broken = true;  // a run never ends inside a character
    }
    WeighAfterHigh(stats, last, ' ');
}

}  // namespace

bool Abbreviations(const RawTextStats& stats, int r, std::uint32_t words, std::uint32_t letters) {
    return stats.words <= words && stats.smallLetters[r] == 0 &&
           stats.letterPairs[r] + stats.words <= letters * stats.words;
}

void AddRawText(RawTextStats& stats, const unsigned char* text, std::size_t length) {
    AddText<Readings::All>(stats, stats.highBytes, text, length);
}

void AddUtf8Text(RawTextStats& stats, const unsigned char* text, std::size_t length) {
    AddText<Readings::Utf8>(stats, stats.highBytes, text, length);
}

void AddSingleByteText(RawTextStats& stats, std::uint32_t* weighed, const unsigned char* text,
                       std::size_t length) {
    AddText<Readings::SingleByte>(stats, *weighed, text, length);
}

bool IsUtf8Text(const RawTextStats& stats) {
    return stats.utf8Multibyte && !stats.utf8Broken;
}

namespace {

// The registry's row of each single-byte reading.
constexpr const Charset* kReadingRows[kRawReadingCount] = {
    &kKoi8r, &kKoi8u, &kCp866, &kIso88595, &kWindows1251, &kMacCyrillic};

// The reading of a registry row, or -1 for UTF-8, or -2 for a row of no Cyrillic reading.
constexpr int kUtf8Reading = -1;
constexpr int kNotCyrillic = -2;

int ReadingIndexOf(const Charset& row) {
    const auto* const at = std::find(std::begin(kReadingRows), std::end(kReadingRows), &row);
    if (at != std::end(kReadingRows)) {
        return static_cast<int>(at - std::begin(kReadingRows));
    }
    return &row == &kUtf8 ? kUtf8Reading : kNotCyrillic;
}

// RowOf for a reading the weighing found (0 and above).
const Charset* RowAt(int reading) {
    return RowOf(static_cast<RawReading>(reading));
}

bool IsKoi8(int reading) {
    return reading == kReadKoi8r || reading == kReadKoi8u;
}

bool AboveLine(std::int32_t score, std::uint32_t pairs, std::int32_t perPair,
               std::int32_t evidence) {
    return score >= static_cast<std::int64_t>(perPair) * pairs + evidence;
}

// Valid UTF-8 whose decoded text is plausible: a Cyrillic letter among its multi-byte
// characters (or, with `latin`, a Latin-1 letter, or a multi-byte character beside a
// letter: a Latin letter or a quote in a word), and a score above the rule's line.
bool Utf8Plausible(const RawTextStats& stats, const Utf8Rule& rule, bool latin) {
    const bool letters = stats.utf8Letters > 0 ||
                         (latin && (stats.utf8LatinLetters > 0 || stats.utf8BesideLetters > 0));
    return IsUtf8Text(stats) && letters &&
           AboveLine(stats.utf8Score, stats.utf8Pairs, rule.perPair, rule.evidence);
}

bool Utf8Sure(const RawTextStats& stats, const Utf8Rule& rule) {
    return IsUtf8Text(stats) && stats.highBytes - stats.utf8Characters >= rule.sureContinuations;
}

// The UTF-8 reading scores at least as much a pair as single-byte reading `r`.
bool Utf8ReadsBetter(const RawTextStats& stats, int r) {
    return static_cast<std::int64_t>(stats.utf8Score) * stats.pairs >=
           static_cast<std::int64_t>(stats.score[r]) * stats.utf8Pairs;
}

bool ReadingPlausible(const RawTextStats& stats, const Utf8Rule& rule, int r) {
    return stats.letterPairs[r] > 0 &&
           AboveLine(stats.score[r], stats.pairs, rule.perPair, rule.singleByteEvidence);
}

bool SingleBytePlausible(const RawTextStats& stats, const Utf8Rule& rule) {
    for (int r = 0; r < kRawReadingCount; ++r) {
        if (ReadingPlausible(stats, rule, r)) {
            return true;
        }
    }
    return false;
}

// Letters of alphabets no language has together.
bool Mixed(const RawTextStats& stats, int r) {
    return stats.alphabets[r] == (kEastBit | kSouthBit);
}

// A reading no text has: letters of no one alphabet, or a capital after a small letter.
bool Odd(const RawTextStats& stats, int r) {
    return Mixed(stats, r) || stats.caseBreaks[r] > 0;
}

// Windows-1251 and Mac Cyrillic differ in their capitals (and я): where one reads a
// capital, the other mostly reads a quote, a dash or a sign, which pass for the marks
// around a word, or a letter of another alphabet. `a` reads more letters than `b`: more
// of them, or as many and `b` reads an odd text where `a` does not, or as many letters
// after letters.
bool MoreLetters(const RawTextStats& stats, int a, int b) {
    if (stats.letters[a] != stats.letters[b]) {
        return stats.letters[a] > stats.letters[b];
    }
    if (Odd(stats, a) != Odd(stats, b)) {
        return Odd(stats, b);
    }
    return stats.letterPairs[a] > stats.letterPairs[b];
}

// `a` is the likelier where it reads more letters, or as many (and no fewer letters
// after letters) and scores `lead` more.
bool LettersBeforeScore(const RawTextStats& stats, int a, int b, std::int32_t lead) {
    if (MoreLetters(stats, a, b) || MoreLetters(stats, b, a)) {
        return MoreLetters(stats, a, b);
    }
    return static_cast<std::int64_t>(stats.score[a]) - stats.score[b] >= lead;
}

// Of two readings that differ in a few bytes only, the second where it is clearly the
// more plausible, else the first (Windows-1251, the commoner, before Mac Cyrillic; KOI8-R
// before KOI8-U); -1 when the label names one of them (then neither may overrule it here).
int Twin(const RawTextStats& stats, int first, int second, bool labelled, std::int32_t lead) {
    if (labelled) {
        return -1;
    }
    if (first == kReadCp1251) {
        return LettersBeforeScore(stats, second, first, lead) ? second : first;
    }
    return stats.score[second] > stats.score[first] ? second : first;
}

// A reading that is no text: no letter after a letter, a score below what text read at
// random scores a pair, or letters of no one alphabet.
bool NoText(const RawTextStats& stats, int r, std::int32_t perPair) {
    return stats.letterPairs[r] == 0 || !AboveLine(stats.score[r], stats.pairs, perPair, 0) ||
           Mixed(stats, r);
}

// Of `contenders` (readings; -1: none), the one clearly the most plausible by `rule`, or
// -1: the first of the highest score, with enough letters after letters, above the rule's
// line, of one alphabet and `minLead` ahead of every other contender; on short text
// (shortWords) `shortLead` ahead of Windows-1251 too, and never over abbreviations in
// Windows-1251 (capsWords) on short text nor less than `capsLead` ahead of them. The one
// clear-winner rule of the raw detector and of the second opinion alike.
int ClearWinner(const RawTextStats& stats, const int (&contenders)[4], const RawDetectRule& rule) {
    const std::int32_t* score = stats.score;
    const int best = std::accumulate(
        std::begin(contenders), std::end(contenders), -1,
        [score](int b, int r) { return r >= 0 && (b < 0 || score[r] > score[b]) ? r : b; });
    if (best < 0 || stats.letterPairs[best] < rule.minLetterPairs ||
        !AboveLine(score[best], stats.pairs, rule.perPair, rule.evidence) || Mixed(stats, best)) {
        return -1;
    }
    const bool close = std::any_of(std::begin(contenders), std::end(contenders), [&](int r) {
        return r >= 0 && r != best &&
               static_cast<std::int64_t>(score[best]) - score[r] < rule.minLead;
    });
    if (close) {
        return -1;
    }
    const std::int64_t over1251 = static_cast<std::int64_t>(score[best]) - score[kReadCp1251];
    if (rule.shortLead > 0 && stats.words <= rule.shortWords && over1251 < rule.shortLead) {
        return -1;
    }
    // Abbreviations stay, on short text whatever the other reading scores.
    if (Abbreviations(stats, kReadCp1251, rule.capsWords, rule.capsLetters) &&
        (stats.words <= rule.shortWords || over1251 < rule.capsLead)) {
        return -1;
    }
    return best;
}

// Of the single-byte readings but `own`, the one that is clearly the most plausible by
// `rule`, or -1. KOI8-R and KOI8-U compete as one, and so do Windows-1251 and Mac
// Cyrillic, whose small letters are the same: the latter of each only where it reads
// better. A label of one of a pair is not overruled by the other here, and Mac Cyrillic
// competes only over a label's reading that is no text.
int ClearlyBestOther(const RawTextStats& stats, int own, const RawDetectRule& rule) {
    const bool windows = own == kReadCp1251 || own == kReadMacCyrillic;
    const bool mac = !windows && (own < 0 || NoText(stats, own, rule.perPair));
    const int contenders[] = {
        mac ? Twin(stats, kReadCp1251, kReadMacCyrillic, windows, rule.minLead)
            : (windows ? -1 : kReadCp1251),
        Twin(stats, kReadKoi8r, kReadKoi8u, IsKoi8(own), 0),
        own == kReadCp866 ? -1 : kReadCp866,
        own == kReadIso88595 ? -1 : kReadIso88595,
    };
    return ClearWinner(stats, contenders, rule);
}

// On short text, a label's reading with a case no word has against another's without.
bool BrokenCase(const RawTextStats& stats, int own, const LabelRule& rule) {
    return stats.words <= rule.shortWords && stats.caseBreaks[own] > 0;
}

}  // namespace

RawReading DetectRawCharset(const RawTextStats& stats, const RawDetectRule& rule) {
    // KOI8-R and KOI8-U differ only in KOI8-U's eight Ukrainian letters: one contender,
    // KOI8-U when those letters make it the more plausible. Windows-1251 first: it wins a
    // tie, and as the winner leaves the text as it is.
    const int contenders[] = {kReadCp1251, Twin(stats, kReadKoi8r, kReadKoi8u, false, 0),
                              kReadCp866, kReadIso88595};
    const int best = ClearWinner(stats, contenders, rule);
    return best < 0 || best == kReadCp1251 ? kNoReading : static_cast<RawReading>(best);
}

const Charset* RowOf(RawReading reading) {
    return reading < kRawReadingCount ? kReadingRows[reading] : nullptr;
}

bool Utf8LabelHolds(const RawTextStats& stats, const LabelRule& rule) {
    return stats.highBytes == 0 || Utf8Plausible(stats, rule.utf8, true);
}

bool Utf8Counts(const RawTextStats& stats, const LabelRule& rule) {
    return Utf8Plausible(stats, rule.utf8, true) ||
           (Utf8Sure(stats, rule.utf8) && !SingleBytePlausible(stats, rule.utf8));
}

const Charset* SecondOpinion(const RawTextStats& stats, const Charset& own, bool utf8,
                             const LabelRule& rule) {
    const int reading = ReadingIndexOf(own);
    if (reading == kNotCyrillic || stats.highBytes == 0) {
        return &own;
    }
    if (reading == kUtf8Reading) {
        if (Utf8Counts(stats, rule)) {
            return &own;
        }
        RawDetectRule clear = rule.clear;
        clear.evidence = rule.noTextEvidence;
        const int other = ClearlyBestOther(stats, reading, clear);
        return other >= 0 ? RowAt(other) : &own;
    }
    if (utf8 && Utf8Plausible(stats, rule.utf8, false) && Utf8ReadsBetter(stats, reading)) {
        return &kUtf8;
    }
    const std::int32_t* score = stats.score;
    // Over a reading that is no text, another that is plausible on its own; over one
    // that is, another clearly better by `margin`, more over abbreviations in capitals,
    // which read as small words in other charsets too.
    const bool noText = NoText(stats, reading, rule.clear.perPair);
    RawDetectRule clear = rule.clear;
    if (noText) {
        clear.evidence = rule.noTextEvidence;
    }
    const int other = ClearlyBestOther(stats, reading, clear);
    const bool caps = Abbreviations(stats, reading, rule.capsWords, rule.capsLetters);
    const std::int32_t margin = caps ? rule.capsMargin : noText ? 0 : rule.margin;
    if (other >= 0 && static_cast<std::int64_t>(score[other]) - score[reading] >= margin) {
        return RowAt(other);
    }
    if (BrokenCase(stats, reading, rule)) {
        RawDetectRule shortRule = rule.clear;
        shortRule.evidence = rule.brokenCaseEvidence;
        const int fits = ClearlyBestOther(stats, reading, shortRule);
        if (fits >= 0 && stats.caseBreaks[fits] == 0 && score[fits] > score[reading]) {
            return RowAt(fits);
        }
    }
    // Mac Cyrillic over Windows-1251 only where the latter is no text; Windows-1251 over
    // Mac Cyrillic where it reads more letters.
    const int twin = reading == kReadCp1251 && NoText(stats, reading, rule.clear.perPair)
                         ? kReadMacCyrillic
                     : reading == kReadMacCyrillic ? kReadCp1251
                                                   : -1;
    if (twin < 0) {
        return &own;
    }
    if (!MoreLetters(stats, reading, twin) &&
        stats.letterPairs[twin] >= rule.clear.minLetterPairs && !Mixed(stats, twin) &&
        AboveLine(score[twin], stats.pairs, rule.clear.perPair, rule.clear.evidence) &&
        static_cast<std::int64_t>(score[twin]) - score[reading] >=
            (MoreLetters(stats, twin, reading) ? rule.twinMargin : rule.margin)) {
        return RowAt(twin);
    }
    return &own;
}

const Charset* SecondOpinion(const RawTextStats& stats, const LatinTextStats& latin,
                             const Charset& own, bool utf8, const LabelRule& rule) {
    if (stats.highBytes == 0 || latin.pairs != stats.pairs) {
        return &own;
    }
    // Valid UTF-8 that reads as Cyrillic, scoring as much a pair as the label's reading;
    // other valid UTF-8 is UTF-8 where it counts, else the label's, never a single-byte
    // Cyrillic reading («ò» in UTF-8 is no «Гі», nor «Ű» «ХА»).
    if (utf8 && Utf8Plausible(stats, rule.utf8, false) &&
        static_cast<std::int64_t>(stats.utf8Score) * stats.pairs >=
            static_cast<std::int64_t>(latin.score) * stats.utf8Pairs) {
        return &kUtf8;
    }
    if (IsUtf8Text(stats)) {
        return utf8 && Utf8Counts(stats, rule) ? &kUtf8 : &own;
    }
    const std::int32_t* score = stats.score;
    const int koi = score[kReadKoi8u] > score[kReadKoi8r] ? kReadKoi8u : kReadKoi8r;
    // Windows-1251, unless the likeliest other reading is cp1251Lead ahead of it.
    const int contenders[] = {koi, kReadCp866, kReadIso88595};
    const int other = *std::max_element(std::begin(contenders), std::end(contenders),
                                        [score](int a, int b) { return score[a] < score[b]; });
    const int best =
        static_cast<std::int64_t>(score[other]) - score[kReadCp1251] >= rule.latin.cp1251Lead
            ? other
            : kReadCp1251;
    const LatinRule& l = rule.latin;
    // Letters of both alphabets are no one language's, but for longer Windows-1251 text
    // that lists or quotes them (an alphabet's table, a Serbian word in Russian text):
    // there Windows-1251 reads more letters than Mac Cyrillic, whose capitals read as
    // Serbian letters in Windows-1251.
    const bool mixed =
        Mixed(stats, best) &&
        (best != kReadCp1251 || stats.words <= rule.shortWords ||
         Twin(stats, kReadCp1251, kReadMacCyrillic, false, rule.clear.minLead) != kReadCp1251);
    if (stats.letterPairs[best] < l.minLetterPairs ||
        !AboveLine(score[best], stats.pairs, l.perPair, l.evidence) ||
        static_cast<std::int64_t>(score[best]) - latin.score < l.margin || mixed ||
        (stats.words <= rule.shortWords && stats.caseBreaks[best] > 0)) {
        return &own;
    }
    return RowAt(best);
}
