// The thresholds of the body's charset rule and of the second opinion under a Latin label,
// each on both sides of its edge: a real text is weighed, the rule is set so that the text
// stands exactly on the edge (it is still read), then one step past it (it no longer is).
// The fixed rules (binary data, Latin text, abbreviations) get texts made to stand on
// either side. The texts are glibc iconv's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decode/body_charset.h"
#include "decode/charsets.h"
#include "decode/latin_text.h"
#include "decode/raw_charset.h"
#include "tests/support/encoded_text.h"
#include "tests/support/test_switches.h"

namespace {

// The labels taken at their word.
constexpr DecoderSwitches kAtTheirWord{
    .ignoreCharset = true, .translate = true, .utf8 = true, .raw = true};

const std::string kLetter =
    "Добрый день, коллеги! Напоминаю, что совещание по итогам квартала переносится на "
    "среду. Просьба подготовить отчёты и прислать их до вторника.\r\n";

std::string Koi(const std::string& utf8) {
    return Encoded("KOI8-R", utf8);
}

BodyLabel Label(const char* name) {
    return BodyLabelOf(name, std::strlen(name), true);
}

BodyStats Weigh(const std::string& text, const BodyLabel& label) {
    return WeighBodyText(reinterpret_cast<const unsigned char*>(text.data()), text.size(), label);
}

// The reading of the statistics a single-byte row (or its best-fit twin) stands for.
int ReadingIndexOf(const Charset* row) {
    const Charset* const rows[kRawReadingCount] = {&kKoi8r,    &kKoi8u,       &kCp866,
                                                   &kIso88595, &kWindows1251, &kMacCyrillic};
    for (int r = 0; r < kRawReadingCount; ++r) {
        if (row != nullptr && (rows[r] == row || rows[r]->bestFitReading == row)) {
            return r;
        }
    }
    return -1;
}

// Sets one threshold of the rule so that the text stands on its edge, or one step past it.
using SetBodyEdge = void (*)(BodyRule& rule, const BodyStats& stats, int reading, int past);

TEST(BodyRuleEdges, EachThresholdOnBothSidesOfItsEdge) {
    std::string broken = kLetter;  // one stray byte in otherwise whole UTF-8
    broken.insert(10, "\xFF");
    const struct {
        const char* why;
        const char* label;
        std::string text;
        SetBodyEdge set;
    } rows[] = {
        {"letters after letters", "koi8-r", Koi(kLetter),
         [](BodyRule& rule, const BodyStats& s, int r, int past) {
             rule.minLetterPairs = s.raw.letterPairs[r] + static_cast<std::uint32_t>(past);
         }},
        {"the score a text reaches for its pairs", "koi8-r", Koi(kLetter),
         [](BodyRule& rule, const BodyStats& s, int r, int past) {
             rule.evidence =
                 s.raw.score[r] - rule.perPair * static_cast<std::int32_t>(s.raw.pairs) + past;
         }},
        {"the lead over Windows-1251 on longer text", "koi8-r", Koi(kLetter),
         [](BodyRule& rule, const BodyStats& s, int r, int past) {
             rule.lead = s.raw.score[r] - s.raw.score[kReadCp1251] + past;
         }},
        {"the lead over Windows-1251 on a short text", "koi8-r", Koi("Добрый день"),
         [](BodyRule& rule, const BodyStats& s, int r, int past) {
             rule.shortWords = s.raw.words;
             rule.shortLead = s.raw.score[r] - s.raw.score[kReadCp1251] + past;
         }},
        {"how many words a short text has", "koi8-r", Koi("Добрый день, Мария"),
         [](BodyRule& rule, const BodyStats& s, int r, int past) {
             // The longer text's lead passes, the short text's does not.
             rule.lead = 0;
             rule.shortLead = s.raw.score[r] - s.raw.score[kReadCp1251] + 1;
             rule.shortWords = s.raw.words - 1 + static_cast<std::uint32_t>(past);
         }},
        {"Mac Cyrillic under its own label", "x-mac-cyrillic", Encoded("MAC-CYRILLIC", kLetter),
         [](BodyRule& rule, const BodyStats& s, int r, int past) {
             rule.twinLead = s.raw.score[r] - s.raw.score[kReadCp1251] + past;
         }},
        {"broken UTF-8 under a utf-8 label", "utf-8", broken,
         [](BodyRule& rule, const BodyStats& s, int, int past) {
             rule.wholePerStray = s.utf8Whole / s.utf8Stray + static_cast<std::uint32_t>(past);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const BodyLabel label = Label(row.label);
        const BodyStats stats = Weigh(row.text, label);
        const Charset* read = BodyCharset(label, stats, kDefaults);
        ASSERT_NE(read, nullptr) << "the text is read under the rule as it is";
        const int r = ReadingIndexOf(read);
        for (const int past : {0, 1}) {
            BodyRule rule = kBodyRule;
            row.set(rule, stats, r, past);
            EXPECT_EQ(BodyCharset(label, stats, kDefaults, rule), past == 0 ? read : nullptr)
                << (past == 0 ? "on the edge" : "one step past it");
        }
    }
}

// `text` padded with blanks to `length` bytes.
std::string PaddedTo(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

TEST(BodyRuleEdges, BinaryLatinAndAbbreviationsOnEachSideOfTheirEdge) {
    const std::string koi = Koi(kLetter);
    // One control character in 64 bytes is still text; in 63 it is binary data.
    const std::size_t controls = koi.size() / 64 + 1;
    const std::string withControls = koi + std::string(controls, '\x01');
    // A Latin text whose 8-bit bytes are a quarter of it, and a byte more than a quarter.
    const std::string french = Encoded("ISO-8859-1", "été déjà à Sète ça");
    std::size_t frenchHigh = 0;
    for (const char c : french) {
        frenchHigh += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
    }
    // Five 8-bit letters inside words and four (five) signs standing alone: more than
    // half (exactly half) of the 8-bit bytes beside an ASCII letter.
    const std::string inside = "caf\xE9 na\xEFve r\xE9sum\xE9 d\xE9j";
    const struct {
        const char* why;
        DecoderSwitches on;
        const char* label;
        std::string at;    // read
        std::string past;  // left as it is
    } rows[] = {
        {"control characters", kDefaults, "koi8-r", PaddedTo(withControls, 64 * controls),
         PaddedTo(withControls, 64 * controls - 1)},
        {"how much of a Latin text is 8-bit", kDefaults, "iso-8859-1",
         PaddedTo(french, 4 * frenchHigh), PaddedTo(french, 4 * frenchHigh - 1)},
        {"8-bit bytes beside ASCII letters", kDefaults, "iso-8859-1",
         PaddedTo(inside + " \xB1 \xB1 \xB1 \xB1", 40),
         PaddedTo(inside + " \xB1 \xB1 \xB1 \xB1 \xB1", 40)},
        // Windows-1251 abbreviations in capitals read as small words in KOI8-R: on one or
        // two words they stay whatever the label, on three their own label reads them.
        {"words of abbreviations under their own label", kAtTheirWord, "koi8-r",
         Encoded("CP1251", "ООО ФОП ДП"), Encoded("CP1251", "ООО ФОП")},
        {"words of abbreviations under their own label, labels repaired", kDefaults, "koi8-r",
         Encoded("CP1251", "ООО ФОП ДП"), Encoded("CP1251", "ООО ФОП")},
        // Two words stay whatever the label while each has at most three letters on
        // average: «ОООО ФО» has six letters in two words, «ОООО ФОПП» eight.
        {"letters of abbreviations", kAtTheirWord, "koi8-r", Encoded("CP1251", "ОООО ФОПП"),
         Encoded("CP1251", "ОООО ФО")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const BodyLabel label = Label(row.label);
        EXPECT_NE(BodyCharset(label, Weigh(row.at, label), row.on), nullptr) << "on the edge";
        EXPECT_EQ(BodyCharset(label, Weigh(row.past, label), row.on), nullptr) << "past it";
    }
}

// The stretch a text's charset is decided on: all of a text that ends within it, else cut
// after its last line feed, else after its last byte below 0x80; no character is cut.
TEST(BodyStretch, EndsAtALineEndOrAtTheEndOfTheText) {
    const struct {
        const char* text;
        bool ends;
        std::size_t bound;
        std::size_t stretch;
    } rows[] = {
        {"abc\ndef", true, 7, 7},      {"abc\ndef", true, 6, 4},    {"abc\ndef", false, 7, 4},
        {"abc\ndef\n", false, 8, 8},   {"abc\ndef\n", false, 7, 4}, {"ab\xE9\xE9", false, 4, 2},
        {"\xE9\xE9\xE9", false, 2, 2},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StretchOf(reinterpret_cast<const unsigned char*>(row.text), std::strlen(row.text),
                            row.ends, row.bound),
                  row.stretch)
            << row.text << " " << row.ends << " " << row.bound;
    }
}

// Sets one threshold of the Latin labels' rule so that the text stands on its edge, or
// one step past it.
using SetLatinEdge = void (*)(LatinRule& rule, const RawTextStats& stats,
                              const LatinTextStats& latin, int reading, int past);

// The second opinion under the mail client's own Latin label: Cyrillic text read as its
// reading only while every threshold holds.
TEST(LatinRuleEdges, EachThresholdOnBothSidesOfItsEdge) {
    const struct {
        const char* why;
        std::string text;
        SetLatinEdge set;
    } rows[] = {
        {"letters after letters", Encoded("CP1251", kLetter),
         [](LatinRule& rule, const RawTextStats& s, const LatinTextStats&, int r, int past) {
             rule.minLetterPairs = s.letterPairs[r] + static_cast<std::uint32_t>(past);
         }},
        {"the score a text reaches for its pairs", Encoded("CP1251", kLetter),
         [](LatinRule& rule, const RawTextStats& s, const LatinTextStats&, int r, int past) {
             rule.evidence = s.score[r] - rule.perPair * static_cast<std::int32_t>(s.pairs) + past;
         }},
        {"the margin over the Latin reading", Encoded("CP1251", kLetter),
         [](LatinRule& rule, const RawTextStats& s, const LatinTextStats& latin, int r, int past) {
             rule.margin = s.score[r] - latin.score + past;
         }},
        {"another Cyrillic reading's lead over Windows-1251", Koi(kLetter),
         [](LatinRule& rule, const RawTextStats& s, const LatinTextStats&, int r, int past) {
             rule.cp1251Lead = s.score[r] - s.score[kReadCp1251] + past;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const auto* bytes = reinterpret_cast<const unsigned char*>(row.text.data());
        RawTextStats stats{};
        AddRawText(stats, bytes, row.text.size());
        LatinTextStats latin{};
        AddLatinText(latin, *LatinReadingOf(kIso88591), bytes, row.text.size());
        const Charset* read = SecondOpinion(stats, latin, kIso88591, true);
        ASSERT_NE(read, &kIso88591) << "the text is Cyrillic under the rule as it is";
        const int r = ReadingIndexOf(read);
        ASSERT_GE(r, 0);
        for (const int past : {0, 1}) {
            LabelRule rule = kLabelRule;
            row.set(rule.latin, stats, latin, r, past);
            const Charset* got = SecondOpinion(stats, latin, kIso88591, true, rule);
            if (past == 0) {
                EXPECT_EQ(got, read) << "on the edge";
            } else {
                EXPECT_NE(got, read) << "one step past it";
            }
        }
    }
}

}  // namespace
