/*
 * Scores text of 8-bit bytes by how well neighbouring characters go together when read in a Latin
 * charset. The charset charts are turned at compile time into tables that give each byte of the
 * upper half a class and a letter weight. LatinReadingOf finds the table of a registry row, and
 * AddLatinText walks a run of text with it, adding the model's score for pairs that hold a high
 * byte. The caller keeps the totals and passes the same LatinTextStats for further runs, so the
 * cap on high bytes holds over all of them together.
 */
#include "decode/latin_text.h"

#include <algorithm>
#include <iterator>

#include "decode/best_fit.h"
#include "decode/byte_runs.h"
#include "decode/latin_model.h"

namespace {

namespace lm = latin_model;

// The model's entry of a code point, or -1 (an index, not a pointer: a pointer into the
// table compared with null is no constant expression under the sanitizers).
constexpr int CharacterOf(char32_t codePoint) {
    for (std::size_t i = 0; i < std::size(lm::kCharacters); ++i) {
        if (lm::kCharacters[i].codePoint == codePoint) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A chart run maps consecutive bytes to consecutive code points: in a run from 0xE0 at U+00E0,
// byte 0xE9 is U+00E9. Runs must lie within 0x80 to 0xFF, because the tables are indexed by b -
// 0x80. A code point the model has no entry for keeps the control class and weight 0.
template <std::size_t N>
constexpr LatinReading BuildReading(const best_fit::ChartRun (&chart)[N]) {
    LatinReading m{};
    // A byte that holds no character is no text, as a control is.
    std::fill(std::begin(m.code), std::end(m.code), static_cast<unsigned char>(lm::kControl));
    for (const best_fit::ChartRun& r : chart) {
        for (int b = r.first; b <= r.last; ++b) {
            const int c = CharacterOf(r.codePoint + static_cast<char32_t>(b - r.first));
            if (c >= 0) {
                m.code[b - 0x80] = lm::kCharacters[c].code;
                m.letter[b - 0x80] = lm::kCharacters[c].weight;
            }
        }
    }
    return m;
}

// ASCII's classes.
struct AsciiCodes {
    unsigned char of[128];
};

constexpr AsciiCodes BuildAscii() {
    AsciiCodes m{};
    constexpr char kMarks[] = ".,:;!?-()\"'";
    for (int b = 0; b < 0x80; ++b) {
        // The end is taken one short to leave out the string's terminator; otherwise byte 0 would
        // count as a mark instead of a control.
        const bool mark =
            std::find(std::begin(kMarks), std::end(kMarks) - 1, b) != std::end(kMarks) - 1;
        // The first test that fits wins, so marks must be tested before the general printable
        // range, which would make them symbols.
        m.of[b] = b == ' ' || b == '\t' || b == '\n' || b == '\r' ? lm::kSpace
                  : b >= 'a' && b <= 'z'                          ? lm::kSmall
                  : b >= 'A' && b <= 'Z'                          ? lm::kCapital
                  : b >= '0' && b <= '9'                          ? lm::kDigit
                  : mark                                          ? lm::kMark
                  : b > 0x20 && b < 0x7F                          ? lm::kSymbol
                                                                  : lm::kControl;
    }
    return m;
}

constexpr AsciiCodes kAscii = BuildAscii();

constexpr LatinReading kWindows1252Reading = BuildReading(best_fit::kWindows1252Chart);

struct RowReading {
    const Charset* row;
    LatinReading reading;
};

// iso-8859-1 shares the windows-1252 table, so its bytes 0x80 to 0x9F are weighed as windows-1252
// characters. The checks below reach iso-8859-2 by its index 3: keep its place or change them too.
constexpr RowReading kReadings[] = {
    {&kIso88591, kWindows1252Reading},
    {&kWindows1252, kWindows1252Reading},
    {&kIso885915, BuildReading(best_fit::kIso885915Chart)},
    {&kIso88592, BuildReading(best_fit::kIso88592Chart)},
    {&kWindows1250, BuildReading(best_fit::kWindows1250Chart)},
    {&kIso88593, BuildReading(best_fit::kIso88593Chart)},
    {&kIso88594, BuildReading(best_fit::kIso88594Chart)},
    {&kIso885910, BuildReading(best_fit::kIso885910Chart)},
    {&kIso885913, BuildReading(best_fit::kIso885913Chart)},
    {&kIso885914, BuildReading(best_fit::kIso885914Chart)},
    {&kIso885916, BuildReading(best_fit::kIso885916Chart)},
    {&kWindows1254, BuildReading(best_fit::kWindows1254Chart)},
    {&kWindows1257, BuildReading(best_fit::kWindows1257Chart)},
    {&kWindows1258, BuildReading(best_fit::kWindows1258Chart)},
    {&kMacintosh, BuildReading(best_fit::kMacintoshChart)},
};

constexpr bool IsLetterCode(unsigned char code) {
    return code == lm::kSmall || code == lm::kCapital || code == lm::kHighSmall ||
           code == lm::kHighCapital;
}

// Weighs the pair of `last` and `code`.
constexpr void Weigh(LatinTextStats& stats, unsigned char last, unsigned char code, int letter) {
    // `letter` is the weight of the second character alone. It is 0 when that is ASCII or the
    // closing space, so a high byte's weight is added once although the byte can stand in two
    // pairs.
    stats.score += lm::kPair[last][code] + letter;
    ++stats.pairs;
    stats.letterPairs += IsLetterCode(last) && IsLetterCode(code) ? 1 : 0;
}

constexpr unsigned char AsciiCode(unsigned char b) {
    return kAscii.of[b];
}

static_assert(AsciiCode('a') == lm::kSmall && AsciiCode('Q') == lm::kCapital &&
              AsciiCode(' ') == lm::kSpace && AsciiCode('-') == lm::kMark &&
              AsciiCode('#') == lm::kSymbol && AsciiCode(0x01) == lm::kControl);
// é a small letter, É a capital of the same weight, « punctuation, ° something else, a
// byte without a character a control.
static_assert(kWindows1252Reading.code[0xE9 - 0x80] == lm::kHighSmall &&
              kWindows1252Reading.code[0xC9 - 0x80] == lm::kHighCapital &&
              kWindows1252Reading.letter[0xC9 - 0x80] == kWindows1252Reading.letter[0xE9 - 0x80] &&
              kWindows1252Reading.code[0xAB - 0x80] == lm::kHighPunctuation &&
              kWindows1252Reading.code[0xB0 - 0x80] == lm::kHighOther &&
              kWindows1252Reading.code[0x81 - 0x80] == lm::kControl);
// ł and Ł in iso-8859-2, and its C1 controls.
static_assert(kReadings[3].reading.code[0xB3 - 0x80] == lm::kHighSmall &&
              kReadings[3].reading.code[0xA3 - 0x80] == lm::kHighCapital &&
              kReadings[3].reading.code[0x8A - 0x80] == lm::kControl);

}  // namespace

// Rows are matched by address, not by name, so `row` must be the registry's own object; a copy of
// it finds nothing.
const LatinReading* LatinReadingOf(const Charset& row) {
    const auto* at = std::find_if(std::begin(kReadings), std::end(kReadings),
                                  [&row](const RowReading& r) { return r.row == &row; });
    return at != std::end(kReadings) ? &at->reading : nullptr;
}

// In windows-1252 "aéb" adds two pairs, a-é with the weight of é and é-b with 0, both of them
// letter pairs; "ab" adds nothing. `weighed` marks a high byte whose pair with the next character
// is still owed.
void AddLatinText(LatinTextStats& stats, const LatinReading& reading, const unsigned char* text,
                  std::size_t length) {
    const unsigned char* p = text;
    const unsigned char* const end = text + length;
    unsigned char last = lm::kSpace;  // a run starts after a space
    bool weighed = false;             // the last character was a weighed high byte
    while (p < end) {
        const unsigned char b = *p++;
        if (b < 0x80) {
            const unsigned char code = kAscii.of[b];
            if (weighed) {
                Weigh(stats, last, code, 0);
                weighed = false;
            }
            last = code;
            continue;
        }
        // Past the cap a high byte is skipped and the owed pair dropped, so no later pair is
        // weighed, in this run or in further ones with the same stats.
        if (stats.highBytes >= kWeighedHighBytes) {
            weighed = false;
            continue;
        }
        ++stats.highBytes;
        const unsigned char code = reading.code[b - 0x80];
        Weigh(stats, last, code, reading.letter[b - 0x80]);
        last = code;
        weighed = true;
    }
    // A run ends as if a space followed: a lone "é" makes two pairs, neither of them a letter
    // pair.
    if (weighed) {
        Weigh(stats, last, lm::kSpace, 0);
    }
}
