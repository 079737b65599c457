// Every label through one decision (LabelReading), the Latin letter model (AddLatinText)
// and the question other callers ask of Latin labels (IsWindows1251UnderLatinLabel); then
// the cases the mail client's users meet, through the scanner with the message read
// first. The bytes are Python's codecs' of the texts named in the comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "decode/charsets.h"
#include "decode/label_reading.h"
#include "decode/latin_text.h"
#include "decode/raw_charset.h"
#include "tests/support/scan_helpers.h"
#include "tests/support/test_switches.h"

namespace {

// The plug-in's defaults (kDefaults) with switches off.
constexpr DecoderSwitches Without(bool DecoderSwitches::*off,
                                  bool DecoderSwitches::*also = nullptr) {
    DecoderSwitches on = kDefaults;
    on.*off = false;
    if (also != nullptr) {
        on.*also = false;
    }
    return on;
}

constexpr DecoderSwitches kNotRepaired = Without(&DecoderSwitches::repairLabels);
constexpr DecoderSwitches kNoLatin = Without(&DecoderSwitches::latin);
constexpr DecoderSwitches kStrict =
    Without(&DecoderSwitches::latin, &DecoderSwitches::ignoreCharset);

// «Привет, как дела?» in Windows-1251, as the mail client sends it under iso-8859-1.
const std::string kHello1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0?";
// The same in KOI8-R.
const std::string kHelloKoi = "\xF0\xD2\xC9\xD7\xC5\xD4, \xCB\xC1\xCB \xC4\xC5\xCC\xC1?";
// «Иван Петров» in Windows-1251.
const std::string kIvan1251 = "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2";
// «Grüße aus München» in Latin-1, and «Zażółć gęślą jaźń» in ISO-8859-2.
const std::string kGruesse =
    "Gr\xFC\xDF"
    "e aus M\xFCnchen";
const std::string kPolish = "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1";
// «Χώρος που καλύπτει» in ISO-8859-7: as bytes it reads «Чюспт рпх кблэрфей».
const std::string kGreek = "\xD7\xFE\xF1\xEF\xF2 \xF0\xEF\xF5 \xEA\xE1\xEB\xFD\xF0\xF4\xE5\xE9";

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// What the pre-read gathers of a label's text: its Cyrillic readings and, for a label of
// a Latin script, its reading in the label's charset.
struct Weighed {
    RawTextStats stats{};
    LatinTextStats latin{};
    bool hasLatin = false;

    Weighed(const std::string& text, const Charset* label) {
        AddRawText(stats, Bytes(text), text.size());
        const LatinReading* reading = label != nullptr ? LatinReadingOf(*label) : nullptr;
        if (reading != nullptr) {
            AddLatinText(latin, *reading, Bytes(text), text.size());
            hasLatin = true;
        }
    }
    LabelText Text() const { return {&stats, hasLatin ? &latin : nullptr}; }
};

std::string NameOf(const Charset* c) {
    if (c == nullptr) {
        return "none";
    }
    if (c == &kUnlisted) {
        return "unlisted";
    }
    if (c == &kUtf8BestFit) {
        return "utf-8, best fit";
    }
    for (const Charset* row : KnownCharsets()) {
        if (c == row) {
            return row->names.empty() ? "a row without names" : row->names[0];
        }
        if (row->bestFitReading == c) {
            return std::string(row->names[0]) + ", best fit";
        }
    }
    return "?";
}

}  // namespace

TEST(LabelReading, EveryLabelUseAndSwitchHasOneAnswer) {
    const Weighed hello(kHello1251, &kIso88591);
    const Weighed helloKoi(kHelloKoi, nullptr);
    const Weighed helloUnlabelled(kHello1251, nullptr);
    const Weighed gruesse(kGruesse, &kIso88591);
    const Weighed greek(kGreek, &kIso88597);
    struct Row {
        const char* why;
        const Charset* label;
        LabelUse use;
        LabelText text;
        DecoderSwitches on;
        const Charset* reading;
    };
    const Row rows[] = {
        // Words.
        {"a Latin label without TranslateLatin: decoded untranslated", &kIso88591, LabelUse::Word,
         hello.Text(), kNoLatin, &kUnlisted},
        {"... and not decoded without IgnoreCharSet", &kIso88591, LabelUse::Word, hello.Text(),
         kStrict, nullptr},
        {"a Latin label taken at its word", &kIso88591, LabelUse::Word, hello.Text(), kNotRepaired,
         &kIso88591},
        {"Windows-1251 under iso-8859-1, repaired", &kIso88591, LabelUse::Word, hello.Text(),
         kDefaults, &kWindows1251},
        {"Latin-1 under iso-8859-1 holds", &kIso88591, LabelUse::Word, gruesse.Text(), kDefaults,
         &kIso88591},
        {"nothing weighed: the label holds", &kIso88591, LabelUse::Word, {}, kDefaults, &kIso88591},
        {"Greek under iso-8859-7 is no Cyrillic", &kIso88597, LabelUse::Word, greek.Text(),
         kDefaults, &kIso88597},
        {"koi8-r read with KOI8-U's table, its signs best fit",
         &kKoi8r,
         LabelUse::Word,
         {},
         kDefaults,
         kKoi8u.bestFitReading},
        {"koi8-r taken at its word without TranslateLatin",
         &kKoi8r,
         LabelUse::Word,
         {},
         {.ignoreCharset = true, .translate = true, .utf8 = true},
         &kKoi8r},
        {"Windows-1251 under koi8-r", &kKoi8r, LabelUse::Word, helloUnlabelled.Text(), kNoLatin,
         &kWindows1251},
        {"utf-8 while UTF-8 is off",
         &kUtf8,
         LabelUse::Word,
         {},
         {.ignoreCharset = true, .translate = true, .utf8 = false},
         &kUnlisted},
        {"utf-8 best fit", &kUtf8, LabelUse::Word, {}, kDefaults, &kUtf8BestFit},
        {"an unlisted name", &kUnlisted, LabelUse::Word, {}, kDefaults, &kUnlisted},
        // «UNKNOWN» words.
        {"«UNKNOWN» without a declared charset: KOI8",
         nullptr,
         LabelUse::Unknown,
         {},
         kNoLatin,
         &kKoi8u},
        {"«UNKNOWN» taken at its word",
         nullptr,
         LabelUse::Unknown,
         {},
         {.ignoreCharset = true, .translate = true, .utf8 = true},
         &kUnknown},
        {"«UNKNOWN» under a declared iso-8859-1, Windows-1251 text", &kIso88591, LabelUse::Unknown,
         hello.Text(), kDefaults, &kWindows1251},
        // Raw text under the declared charset.
        {"raw Windows-1251 under a declared iso-8859-1: left as it is", &kIso88591,
         LabelUse::RawText, hello.Text(), kDefaults, nullptr},
        {"raw Latin-1 under a declared iso-8859-1: its own", &kIso88591, LabelUse::RawText,
         gruesse.Text(), kDefaults, &kIso88591},
        {"raw Greek under a declared iso-8859-7: its own", &kIso88597, LabelUse::RawText,
         greek.Text(), kDefaults, &kIso88597},
        {"raw KOI8-R without a declared charset: the detector's", nullptr, LabelUse::RawText,
         helloKoi.Text(), kDefaults, kKoi8r.bestFitReading},
        {"raw text with nothing weighed: the declared charset",
         &kKoi8r,
         LabelUse::RawText,
         {},
         kNotRepaired,
         kKoi8r.bestFitReading},
        {"raw text with nothing weighed and nothing declared",
         nullptr,
         LabelUse::RawText,
         {},
         kDefaults,
         nullptr},
        // A subject without words.
        {"a plain subject without a declared charset", nullptr, LabelUse::PlainSubject,
         hello.Text(), kDefaults, nullptr},
        {"a plain subject under a declared iso-8859-1", &kIso88591, LabelUse::PlainSubject,
         hello.Text(), kDefaults, &kWindows1251},
        {"a plain subject under a declared koi8-r, taken at its word",
         &kKoi8r,
         LabelUse::PlainSubject,
         hello.Text(),
         {.ignoreCharset = true, .translate = true, .utf8 = true},
         &kKoi8r},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(NameOf(LabelReading(r.label, r.use, r.text, r.on)), NameOf(r.reading));
    }
}

TEST(LatinText, WeighsTheSamePairsAsTheCyrillicReadings) {
    // The second opinion compares the two scores only over the same pairs: every pair
    // that holds a byte of 0x80 and above, up to the same cap.
    const LatinReading& latin1 = *LatinReadingOf(kIso88591);
    for (const std::string& text : {kHello1251, kGruesse, kPolish, std::string("abc"),
                                    std::string("\xE0"), std::string(70000, '\xE9')}) {
        RawTextStats stats{};
        LatinTextStats latin{};
        AddRawText(stats, Bytes(text), text.size());
        AddLatinText(latin, latin1, Bytes(text), text.size());
        EXPECT_EQ(latin.pairs, stats.pairs) << text.size() << " bytes";
        EXPECT_EQ(latin.highBytes, stats.highBytes);
    }
    EXPECT_EQ(LatinReadingOf(kKoi8r), nullptr);
    EXPECT_EQ(LatinReadingOf(kIso88597), nullptr) << "Greek is no Latin script";
}

TEST(LatinText, LatinTextScoresAboveCyrillicReadAsLatin) {
    const auto perPair = [](const std::string& text, const Charset& label) {
        LatinTextStats s{};
        AddLatinText(s, *LatinReadingOf(label), Bytes(text), text.size());
        return static_cast<double>(s.score) / s.pairs;
    };
    // An 8-bit letter among ASCII ones is Latin text; 8-bit letters in a row are not.
    EXPECT_GT(perPair(kGruesse, kIso88591), perPair(kHello1251, kIso88591) + 16);
    EXPECT_GT(perPair(kPolish, kIso88592), perPair(kHello1251, kIso88592) + 16);
    // A C1 control no text holds: CP866's capitals under iso-8859-15.
    const std::string caps866 = "\x8D\x85\x8C\x80";  // «НЕМА»
    EXPECT_LT(perPair(caps866, kIso885915), perPair(kHello1251, kIso885915));
    // Runs never share a character: the end of one run is a word's end.
    LatinTextStats whole{};
    LatinTextStats halves{};
    const LatinReading& latin1 = *LatinReadingOf(kIso88591);
    AddLatinText(whole, latin1, Bytes(kGruesse), kGruesse.size());
    AddLatinText(halves, latin1, Bytes(kGruesse), 3);
    AddLatinText(halves, latin1, Bytes(kGruesse) + 3, kGruesse.size() - 3);
    EXPECT_EQ(halves.pairs, whole.pairs + 1) << "«Grü» ends before «ße»";
}

TEST(LatinLabels, Windows1251UnderALatinLabelIsToldFromTheLabelsOwnText) {
    struct Row {
        const char* why;
        std::string text;
        const Charset* label;
        bool windows1251;
    };
    const Row rows[] = {
        {"the mail client's Subject", kHello1251, &kIso88591, true},
        {"a name under windows-1252", kIvan1251, &kWindows1252, true},
        {"under iso-8859-2", kHello1251, &kIso88592, true},
        {"German under iso-8859-1", kGruesse, &kIso88591, false},
        {"Polish under iso-8859-2", kPolish, &kIso88592, false},
        {"KOI8-R is Cyrillic, but no Windows-1251", kHelloKoi, &kIso88591, false},
        {"ASCII only", "Hello, world", &kIso88591, false},
        {"nothing", "", &kIso88591, false},
        {"a label of no Latin script", kHello1251, &kKoi8r, false},
        {"UTF-8 Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", &kIso88591, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const Weighed w(r.text, r.label);
        EXPECT_EQ(IsWindows1251UnderLatinLabel(w.stats, w.latin, *r.label), r.windows1251);
    }
}

namespace {

// The header line as the header pass decodes it, the message's block read first (without
// its line end).
std::string Pass(const std::string& line, const std::string& block, DecoderSwitches on) {
    std::string out = ScanText(line + "\n", ModeOf(true, false), on, block.c_str()).out;
    if (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

std::string Subject(const std::string& value, DecoderSwitches on = kDefaults,
                    const std::string& more = "") {
    return Pass("Subject: " + value, "From: a@b.example\r\nSubject: " + value + "\r\n" + more, on);
}

std::string Repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

bool HoldsCyrillicLetters(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0xC0; });
}

}  // namespace

TEST(LatinLabels, TheMailClientsOwnLatin1ReadsAsItsWindows1251) {
    const std::string word = "=?iso-8859-1?Q?=CF=F0=E8=E2=E5=F2,=20=EA=E0=EA=20=E4=E5=EB=E0=3F?=";
    EXPECT_EQ(Subject(word), "Subject: " + kHello1251);
    // Taken at its word, best fit strips every letter; without TranslateLatin the bytes
    // stay as they came, as before.
    EXPECT_EQ(Subject(word, kNotRepaired), "Subject: Ideaao, eae aaea?");
    EXPECT_EQ(Subject(word, kNoLatin), "Subject: " + kHello1251);
    // A display name, and the words of one label weighed together: «Иван» alone is a
    // short text, the subject beside it says what the label's words are.
    const std::string from = "=?iso-8859-1?Q?=C8=E2=E0=ED_=CF=E5=F2=F0=EE=E2?= <ivan@example.ru>";
    const std::string block = "From: " + from + "\r\nSubject: " + word + "\r\n";
    EXPECT_EQ(Pass("From: " + from, block, kDefaults), "From: " + kIvan1251 + " <ivan@example.ru>");
    // Raw text under a declared iso-8859-1 (the mail client's bodies), and in windows-1252.
    for (const char* declared : {"iso-8859-1", "windows-1252"}) {
        SCOPED_TRACE(declared);
        const std::string type =
            std::string("Content-Type: text/plain; charset=") + declared + "\r\n";
        EXPECT_EQ(Subject(kHello1251, kDefaults, type), "Subject: " + kHello1251);
        EXPECT_EQ(Subject(kGruesse, kDefaults, type), "Subject: Grusse aus Munchen");
    }
}

TEST(LatinLabels, TextOfOtherScriptsAndRightLabelsStay) {
    struct Row {
        const char* why;
        std::string subject;
        std::string out;
    };
    const Row rows[] = {
        {"Latin-1 under its label, best fit",
         "=?iso-8859-1?B?R3L832UgYXVzIE38bmNoZW4=?=", "Grusse aus Munchen"},
        {"Polish under its label",
         "=?iso-8859-2?Q?Za=BF=F3=B3=E6_g=EA=B6l=B1_ja=BC=F1?=", "Zazolc gesla jazn"},
        {"Greek under iso-8859-7: «?», no Cyrillic letters",
         "=?iso-8859-7?B?1/7x7/Ig8O/1IOrh6/3w9OXp?=", "????? ??? ????????"},
        {"eighty «Ж» under iso-8859-5 stay «Ж»",
         "=?iso-8859-5?B?" + Repeated("tra2", 26) + "trY=?=", std::string(80, '\xC6')},
        {"Serbian «међумеморије» under windows-1251",
         "=?windows-1251?B?7OWQ8+zl7O7w6Lzl?=", "\xEC\xE5\x90\xF3\xEC\xE5\xEC\xEE\xF0\xE8\xBC\xE5"},
        {"KOI8 «поворот на 180° ©» under koi8-r: its signs",
         "=?koi8-r?B?0M/Xz9LP1CDOwSAxODCcIL8=?=",
         "\xEF\xEE\xE2\xEE\xF0\xEE\xF2 \xED\xE0 180\xB0 \xA9"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(Subject(r.subject), "Subject: " + r.out);
    }
    // Greek and Hebrew declared over raw text are their own charsets too.
    const std::string greek =
        Subject(kGreek, kDefaults, "Content-Type: text/plain; charset=iso-8859-7\r\n");
    EXPECT_FALSE(HoldsCyrillicLetters(greek)) << greek;
    EXPECT_EQ(Subject(kGreek, kDefaults, "Content-Type: text/plain; charset=windows-1253\r\n"),
              greek);
}

TEST(LatinLabels, AbbreviationsInCapitalsStayRawAndUnderTheirLabel) {
    // «ООО ФОП» and «ДП ЧП» in Windows-1251 raw, which KOI8-R reads «ннн тно», «до во»;
    // «ООО ФОП ДП» under windows-1251 too (raw, three words of small letters in KOI8-R
    // are commoner: there the short-text lead decides).
    for (const std::string& caps :
         {std::string("\xCE\xCE\xCE \xD4\xCE\xCF"), std::string("\xC4\xCF \xD7\xCF")}) {
        SCOPED_TRACE(caps);
        EXPECT_EQ(Subject(caps), "Subject: " + caps);
    }
    EXPECT_EQ(Subject("=?windows-1251?B?zs7OINTOzw==?="), "Subject: \xCE\xCE\xCE \xD4\xCE\xCF");
    EXPECT_EQ(Subject("=?windows-1251?B?zs7OINTOzyDEzw==?="),
              "Subject: \xCE\xCE\xCE \xD4\xCE\xCF \xC4\xCF");
    // KOI8-R «новости дня» (small letters) under windows-1251 reads «НПЧПУФЙ ДОС»,
    // capitals only but no abbreviations: the bytes overrule the label.
    EXPECT_EQ(Subject("=?windows-1251?B?zs/Xz9PUySDEztE=?="),
              "Subject: \xED\xEE\xE2\xEE\xF1\xF2\xE8 \xE4\xED\xFF");
}
