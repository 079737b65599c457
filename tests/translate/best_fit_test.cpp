// Text that Windows-1251 lacks written as close as it comes (TranslateLatin): words in the
// Western and Central European charsets, best fit for UTF-8, the option off, and the room
// best fit takes.
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "decode/charsets.h"
#include "decode/message.h"
#include "decode/scanner.h"
#include "decode/utf8.h"
#include "tests/support/word_encoders.h"
#include "tests/support/scan_helpers.h"
#include "tests/support/translate_files.h"
#include "translate/message_stream.h"

namespace {

constexpr DecoderSwitches kLatinOn{
    .ignoreCharset = true, .translate = true, .utf8 = true, .raw = false, .latin = true};
constexpr DecoderSwitches kLatinOff{
    .ignoreCharset = true, .translate = true, .utf8 = true, .raw = false, .latin = false};

// The word's text as Q and as B, scanned as the header pass and the subject update do.
void ExpectWord(const std::string& label, const std::string& bytes, const std::string& text,
                DecoderSwitches switches = kLatinOn) {
    for (const bool b : {false, true}) {
        const std::string word =
            "=?" + label + (b ? "?B?" + EncodeB(bytes) : "?Q?" + EncodeQ(bytes)) + "?=";
        for (const DecodeMode mode : {kHeaderLineMode, kSubjectMode}) {
            SCOPED_TRACE(testing::Message() << word << (mode.escape ? " header" : " subject"));
            const Scanned s = ScanText("x " + word + " y", mode, switches);
            EXPECT_EQ(Hex(s.out), Hex("x " + text + " y"));
            EXPECT_TRUE(SomethingDecoded(s.result));
        }
    }
}

// UTF-8 converted with best fit in a buffer with the room it asks for and canary bytes
// behind that.
std::string BestFit(const std::string& utf8) {
    constexpr unsigned char kByte = 0xA5;
    const std::size_t room = kUtf8MostPerByte * utf8.size();
    std::string buffer = utf8 + std::string(room - utf8.size() + 8, static_cast<char>(kByte));
    const std::size_t n =
        Utf8ToCp1251(reinterpret_cast<unsigned char*>(buffer.data()), utf8.size(), true);
    EXPECT_LE(n, room);
    EXPECT_EQ(buffer.substr(room), std::string(8, static_cast<char>(kByte)))
        << "written past the room";
    return buffer.substr(0, n);
}

}  // namespace

TEST(LatinWords, EachCharsetWrittenBestFit) {
    struct Row {
        const char* why;
        const char* label;
        std::string bytes;
        std::string text;
    } const rows[] = {
        {"a name", "ISO-8859-1", "Andr\xE9", "Andre"},
        {"umlauts and sharp s", "iso-8859-1",
         "M\xFCller Gr\xFC\xDF"
         "e",
         "Muller Grusse"},
        {"letters that are two", "windows-1252",
         "\xC6sop \x8C"
         "uvre \xDE"
         "ing \xFE",
         "AEsop OEuvre THing th"},
        {"letters NFKD keeps whole", "latin1", "\xD8resund \xD0\xF0", "Oresund Dd"},
        {"what Windows-1251 has stays", "windows-1252",
         "\x93"
         "Caf\xE9\x94 \x85 \x80 \x99 \x96\x97",
         "\x93"
         "Cafe\x94 \x85 \x88 \x99 \x96\x97"},
        {"no-break space, sign, degree, guillemets", "iso-8859-1", "\xA0\xA7\xB0\xAB\xBB",
         "\xA0\xA7\xB0\xAB\xBB"},
        {"iso-8859-1 reads 0x80-0x9F as windows-1252", "iso-8859-1", "\x92\x80", "\x92\x88"},
        {"compatibility forms", "cp1252", "\xBD \xB9\xB2 \xAA", "1/2 12 a"},
        {"no fit: one ?", "windows-1252", "\xD7\x83\xA1\xB4", "????"},
        {"a byte the charset leaves empty", "x-cp1252", "\x81\x8D", "??"},
        {"the euro of Latin-9", "iso-8859-15", "\xA4 \xBC\xBD \xBE", "\x88 OEoe Y"},
        {"Latin-9 by another name", "csisolatin9", "\xE9t\xE9", "ete"},
        {"Polish", "iso-8859-2",
         "\xA3\xF3"
         "d\xBC \xB1\xEA",
         "Lodz ae"},
        {"Czech", "latin2", "P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD", "Prilis zlutoucky"},
        {"the C1 bytes of Latin-2", "iso_8859-2:1987", "\x80\x9F", "??"},
        {"Polish in windows-1250", "windows-1250",
         "\xB3\xF3"
         "d\x9F \x8Cl\xB9sk",
         "lodz Slask"},
        {"windows-1250's quotes and dashes", "x-cp1250", "\x84\x93\x96\x97\x85",
         "\x84\x93\x96\x97\x85"},
        {"Hungarian", "cp1250", "\xF5\xFB", "ou"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ExpectWord(row.label, row.bytes, row.text);
    }
}

TEST(LatinWords, OffOrWithoutTranslationTheWordsAreUnlistedAsBefore) {
    // TranslateLatin off: a Latin word is an unlisted charset's, decoded to its bytes with
    // IgnoreCharSet and copied through without; so with TranslateHeaders off.
    const std::string word = "=?iso-8859-1?Q?Andr=E9?=";
    EXPECT_EQ(ScanText(word, kHeaderLineMode, kLatinOff).out, "Andr\xE9");
    EXPECT_EQ(ScanText(word, kSubjectMode, kLatinOff).result, kPartlyDecoded);
    DecoderSwitches listedOnly = kLatinOff;
    listedOnly.ignoreCharset = false;
    EXPECT_EQ(ScanText(word, kHeaderLineMode, listedOnly).out, word);
    listedOnly.latin = true;
    EXPECT_EQ(ScanText(word, kHeaderLineMode, listedOnly).out, "Andre");
    listedOnly.translate = false;
    EXPECT_EQ(ScanText(word, kHeaderLineMode, listedOnly).out, word);
    DecoderSwitches untranslated = kLatinOn;
    untranslated.translate = false;
    EXPECT_EQ(ScanText(word, kHeaderLineMode, untranslated).out, "Andr\xE9");
    // Greek and Hebrew are read by their own tables while TranslateLatin is on: their
    // letters, which Windows-1251 lacks, become "?" and never Cyrillic ones; off, and for a
    // charset of more than one byte (Chinese), the words are decoded to their bytes as ever.
    const struct {
        const char* word;
        const char* bytes;
        const char* on;
        DecodeResult onResult;
    } unlisted[] = {
        {"=?iso-8859-7?Q?=E1=E2?=", "\xE1\xE2", "??", kAllDecoded},
        {"=?windows-1255?Q?=F9=EC?=", "\xF9\xEC", "??", kAllDecoded},
        {"=?iso-8859-7?Q?180=B0?=", "180\xB0", "180\xB0", kAllDecoded},  // ° stays
        {"=?gb2312?B?1tDOxA==?=", "\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4", kPartlyDecoded},
    };
    for (const auto& row : unlisted) {
        SCOPED_TRACE(row.word);
        const Scanned on = ScanText(row.word, kSubjectMode, kLatinOn);
        EXPECT_EQ(Hex(on.out), Hex(row.on));
        EXPECT_EQ(on.result, row.onResult);
        EXPECT_EQ(Hex(ScanText(row.word, kSubjectMode, kLatinOff).out), Hex(row.bytes));
    }
    // us-ascii keeps its CP866 reading either way.
    ExpectWord("us-ascii", "\x8F\xE0\xA8\xA2\xA5\xE2", "\xCF\xF0\xE8\xE2\xE5\xF2");
    // In the subject mode the translation counts as a second step: result 0, not 1.
    EXPECT_EQ(ScanText(word, kSubjectMode, kLatinOn).result, kAllDecoded);
}

TEST(LatinWords, LongerTextStaysWithinTheScannersBound) {
    // Every byte a fit of three: literal bytes in Q (one source character each), B groups,
    // and an escaped '<' between them; ScanText checks the canaries after the bound.
    const std::string halves(200, '\xBD');
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        expected += "1/2";
    }
    for (const DecodeMode mode : {kHeaderLineMode, kSubjectMode}) {
        EXPECT_EQ(ScanText("=?l1?Q?" + halves + "?=", mode, kLatinOn).out, expected);
        EXPECT_EQ(ScanText("=?l1?B?" + EncodeB(halves) + "?=", mode, kLatinOn).out, expected);
    }
    EXPECT_EQ(ScanText("=?l1?B?" + EncodeB("<\xBD<\xBD") + "?=", kHeaderLineMode, kLatinOn).out,
              "&LT;1/2&LT;1/2");
}

TEST(Utf8BestFit, CharactersWindows1251LacksComeAsCloseAsItCan) {
    struct Row {
        const char* why;
        std::string utf8;
        std::string text;
    } const rows[] = {
        {"accented letters", "Zürich, Ærø, Łódź, Đakovo", "Zurich, AEro, Lodz, Dakovo"},
        {"what Windows-1251 has stays", "Привет — «ёж» € № …",
         "\xCF\xF0\xE8\xE2\xE5\xF2 \x97 \xAB\xB8\xE6\xBB \x88 \xB9 \x85"},
        {"compatibility forms", "Ａｂｃ ﬁﬂ ½ ⅒ ² ℃ ⑽ Ⅻ 𝐁𝐨𝐥𝐝",
         "Abc fifl 1/2 1/10 2 \xB0"
         "C (10) XII Bold"},
        {"decomposed text reads as composed", "Cafe\xCC\x81 \xD0\xB8\xCC\x86 \xD0\x95\xCC\x88",
         "Cafe \xE9 \xA8"},
        {"a mark after a letter it makes nothing with", "x\xCC\x86 \xCC\x81", "x "},
        {"Cyrillic letters 1251 lacks, by their base", "Ѐѝӑ", "\xC5\xE8\xE0"},
        {"invisible characters go", "a\u200Bb\u200Cc\u200Dd\u2060e\uFEFFf", "abcdef"},
        {"an emoji with a selector is one ?", "❤️ ok", "? ok"},
        {"skin tones and joiners", "👍🏽 👨‍👩‍👧", "? ???"},
        {"a flag is two characters", "🇷🇺", "??"},
        // Hebrew's points are characters of their own, each a "?" too.
        {"other scripts stay ?", "Ελλάδα שָׁלוֹם 中文", "?????? ??????? ??"},
        {"no fit that changes the meaning", "≠ ≯ ＜ ´", "? ? ? ?"},
        {"spaces", "a\u2009b\u3000c\u202Fd",
         "a b c\xA0"
         "d"},
        {"malformed pieces as before", "a\x80\xE2\x80z", "a??z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Hex(BestFit(row.utf8)), Hex(row.text));
        // And in words, also split between two of them anywhere.
        const Scanned s =
            ScanText(" =?utf-8?B?" + EncodeB(row.utf8) + "?=", kHeaderLineMode, kLatinOn);
        EXPECT_EQ(Hex(s.out), Hex(" " + row.text));
        for (std::size_t cut = 1; cut < row.utf8.size(); ++cut) {
            const std::string in = "=?utf-8?Q?" + EncodeQ(row.utf8.substr(0, cut)) +
                                   "?= =?UTF-8?Q?" + EncodeQ(row.utf8.substr(cut)) + "?=";
            EXPECT_EQ(Hex(ScanText(in, kSubjectMode, kLatinOn).out), Hex(row.text)) << cut;
        }
    }
}

TEST(Utf8BestFit, OffEveryCharacterIsOneQuestionMarkAsBefore) {
    const std::string text = "Müller ❤️ a\u200Bb ½";
    const Scanned s = ScanText("=?utf-8?B?" + EncodeB(text) + "?=", kHeaderLineMode, kLatinOff);
    EXPECT_EQ(s.out, "M?ller ?? a?b ?");
    EXPECT_EQ(BestFit(text), "Muller ? ab 1/2");
}

TEST(Utf8BestFit, GrowthInTheMiddleOfARunKeepsWhatFollows) {
    // The converter against itself: a text converted whole is its pieces converted one by
    // one, wherever a fit longer than its bytes falls, with bytes after it kept and no
    // byte past the room touched. No mark here makes a letter with what stands before it.
    const char* const pieces[] = {"a", "Я", "é",    "½",        "⑽", "❤", "\xEF\xB8\x8F",
                                  "ß", "𝐁", "\x80", "\xE2\x80", "ﬃ", "—", "\xCC\x81"};
    std::mt19937 random(23);
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        std::string text;
        std::string expected;
        const int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) {
            const std::string piece = pieces[random() % std::size(pieces)];
            // A cut sequence is whole only at the end or before ASCII.
            text += piece;
            expected += BestFit(piece);
            if (piece == "\xE2\x80") {
                text += "a";
                expected += "a";
            }
        }
        const std::string after = "TAIL";
        const std::size_t room = kUtf8MostPerByte * text.size() + after.size();
        std::string buffer = text + after + std::string(room - text.size() - after.size() + 8, '#');
        const std::size_t n = Utf8ToCp1251Keeping(reinterpret_cast<unsigned char*>(buffer.data()),
                                                  text.size(), after.size(), true);
        SCOPED_TRACE(Hex(text));
        EXPECT_EQ(Hex(buffer.substr(0, n)), Hex(expected));
        EXPECT_EQ(buffer.substr(n, after.size()), after);
        EXPECT_EQ(buffer.substr(room), std::string(8, '#'));
    }
}

TEST(Utf8BestFit, AgreesWithIconvTranslitWhereBothHaveAFit) {
    // glibc's iconv with //TRANSLIT in the C.UTF-8 locale, over every character of the
    // basic plane and the upper half of each Latin charset. Where both give more than
    // "?", the text is the same, but for the forms iconv writes otherwise: fractions with
    // a space on each side, circled and parenthesized numbers and letters in parentheses
    // (NFKD has them plain), a square unit with "^", and «ŀ», whose middle dot iconv drops.
    const locale_t c = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(c, nullptr) << "no C.UTF-8 locale";
    const locale_t previous = uselocale(c);
    const auto translit = [](const char* from, const std::string& in, std::string* out,
                             const char* to = "CP1251//TRANSLIT") {
        iconv_t cd = iconv_open(to, from);
        // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
        EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from;
        std::string source = in;
        out->assign(16, '\0');
        char* inPos = source.data();
        char* outPos = out->data();
        std::size_t inLeft = source.size();
        std::size_t outLeft = out->size();
        const std::size_t r = iconv(cd, &inPos, &inLeft, &outPos, &outLeft);
        iconv_close(cd);
        out->resize(out->size() - outLeft);
        return r != static_cast<std::size_t>(-1);
    };
    const auto writtenOtherwise = [](char32_t cp) {
        return (cp >= 0xBC && cp <= 0xBE) || (cp >= 0x2150 && cp <= 0x218F) ||
               (cp >= 0x2460 && cp <= 0x24FF) || (cp >= 0x3251 && cp <= 0x32BF) ||
               (cp >= 0x3378 && cp <= 0x33A6) || cp == 0x013F || cp == 0x0140;
    };
    int agreed = 0;
    for (char32_t cp = 0x80; cp < 0x10000 && !HasFailure(); ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        std::string utf8;
        if (cp < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xE0 | (cp >> 12)),
                    static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        }
        std::string theirs;
        const bool converted = translit("UTF-8", utf8, &theirs);
        const std::string ours = BestFit(utf8);
        if (!converted || theirs == "?" || theirs.empty() || ours == "?" || ours.empty() ||
            writtenOtherwise(cp)) {
            continue;
        }
        EXPECT_EQ(Hex(ours), Hex(theirs)) << "U+" << std::hex << static_cast<unsigned>(cp);
        agreed += ours == theirs ? 1 : 0;
    }
    EXPECT_GT(agreed, 1000) << "the comparison compared";
    agreed = 0;
    for (const char* charset : {"CP1252", "ISO-8859-15", "ISO-8859-2", "CP1250"}) {
        const Charset* row = FindCharset(charset, std::strlen(charset));
        ASSERT_NE(row, nullptr) << charset;
        for (int b = 0x80; b < 0x100; ++b) {
            const std::string byte(1, static_cast<char>(b));
            std::string theirs;
            std::string utf16;
            const bool converted =
                translit(charset, byte, &theirs) && translit(charset, byte, &utf16, "UTF-16LE");
            unsigned char buffer[4] = {static_cast<unsigned char>(b)};
            std::size_t length = 0;
            TranslateBytes(buffer, *row, 1, &length);
            const std::string ours(reinterpret_cast<char*>(buffer), length);
            if (!converted || theirs == "?" || theirs.empty() || ours == "?" ||
                writtenOtherwise(static_cast<unsigned char>(utf16[0]) |
                                 static_cast<unsigned char>(utf16[1]) << 8)) {
                continue;
            }
            EXPECT_EQ(Hex(ours), Hex(theirs)) << charset << " byte " << std::hex << b;
            ++agreed;
        }
    }
    EXPECT_GT(agreed, 300);
    uselocale(previous);
    freelocale(c);
}

using LatinMessages = SubjectUpdateTest;

TEST_F(LatinMessages, DeclaredLatinCharsetsReadPlainSubjectsAndRawText) {
    constexpr char kDeclaring[] = "From: a\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n";
    const struct {
        const char* why;
        bool latin;
        bool raw;
        const char* rawHeaders;
        const char* subject;
        std::string box;
        bool repair = true;  // RepairCharsetLabels
    } rows[] = {
        {"a plain subject in the declared charset", true, false, kDeclaring,
         "Gr\xFC\xDF"
         "e",
         "Grusse"},
        {"raw text in the declared charset", true, true, kDeclaring,
         "Gr\xFC\xDF"
         "e",
         "Grusse"},
        {"labels taken at their word: raw text in the declared charset", true, true, kDeclaring,
         "Gr\xFC\xDF"
         "e",
         "Grusse", false},
        {"labels taken at their word: a plain subject in the declared charset", true, false,
         kDeclaring,
         "Gr\xFC\xDF"
         "e",
         "Grusse", false},
        {"raw UTF-8 in a message declaring nothing", true, true,
         "From: J\xC3\xBCrgen M\xC3\xBCller\r\n",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Grusse"},
        {"raw UTF-8 in a message declaring nothing, labels taken at their word", true, true,
         "From: J\xC3\xBCrgen M\xC3\xBCller\r\n",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Grusse", false},
        // Mailers declare ISO-8859-1 for the body and write the headers raw in UTF-8.
        {"raw UTF-8 in a message declaring iso-8859-1: UTF-8 first", true, true,
         "From: J\xC3\xBCrgen M\xC3\xBCller\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n",
         "Gr\xC3\xBC\xC3\x9F\x65", "Grusse"},
        {"raw UTF-8 in a message declaring iso-8859-1, labels taken at their word", true, true,
         "From: J\xC3\xBCrgen M\xC3\xBCller\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n",
         "Gr\xC3\xBC\xC3\x9F\x65", "Grusse", false},
        {"off: as it came", false, true, kDeclaring,
         "Gr\xFC\xDF"
         "e",
         "Gr\xFC\xDF"
         "e"},
        {"undeclared raw Latin-1 stays as it came", true, true, "From: a\r\n",
         "Gr\xFC\xDF"
         "e",
         "Gr\xFC\xDF"
         "e"},
        {"an UNKNOWN word in the declared charset", true, false, kDeclaring,
         "=?UNKNOWN?Q?Andr=E9?=", "Andre"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        SetOption(kTranslateLatin, row.latin ? 1 : 0);
        SetOption(kTranslateRawHeaders, row.raw ? 1 : 0);
        SetOption(kRepairCharsetLabels, row.repair ? 1 : 0);
        ResetSubjectWindow();
        EXPECT_EQ(Update(row.subject, row.rawHeaders), Ok);
        EXPECT_EQ(SubjectWindow().calls, 1);
        EXPECT_EQ(Hex(SubjectWindow().text), Hex(row.box));
    }
}

TEST_F(LatinMessages, HeaderLinesOfAFile) {
    // The header pass with TranslateLatin on and the other options at their defaults: raw text of a
    // message declaring Latin-1 (the host's raw block says so) grows in the output block; a fold
    // joins a UTF-8 «½» cut in two and an NFD «й».
    const std::string declaring =
        "Content-Type: text/plain; charset=iso-8859-1\r\nSubject: \xBD \xE9t\xE9\r\n";
    const struct {
        const char* why;
        std::string in;
        std::string out;
        bool host;  // the host gives the raw header block
    } rows[] = {
        {"a Latin-1 From and a UTF-8 subject",
         "From: =?ISO-8859-1?Q?J=FCrgen_M=FCller?= <jm@example.de>\r\n"
         "Subject: =?UTF-8?B?w4ljb2xlIOKAlCDCvSBwcmljZSDinaTvuI8=?=\r\n",
         "From: Jurgen Muller <jm@example.de>\r\nSubject: Ecole \x97 1/2 price ?\r\n", false},
        {"raw Latin-1 in a message declaring it", declaring,
         "Content-Type: text/plain; charset=iso-8859-1\r\nSubject: 1/2 ete\r\n", true},
        {"raw UTF-8 in a message declaring windows-1252",
         "Content-Type: text/plain; charset=windows-1252\r\n"
         "From: J\xC3\xBCrgen M\xC3\xBCller <jm@example.de>\r\n",
         "Content-Type: text/plain; charset=windows-1252\r\nFrom: Jurgen Muller "
         "<jm@example.de>\r\n",
         true},
        {"raw UTF-8 in a message declaring nothing, from the file",
         "From: J\xC3\xBCrgen M\xC3\xBCller <jm@example.de>\r\n",
         "From: Jurgen Muller <jm@example.de>\r\n", false},
        {"raw UTF-8 in a message declaring nothing, from the host's block",
         "From: J\xC3\xBCrgen M\xC3\xBCller <jm@example.de>\r\n",
         "From: Jurgen Muller <jm@example.de>\r\n", true},
        {"a character cut over a fold", "Subject: =?utf-8?Q?a=C2?=\r\n =?utf-8?Q?=BD?=\r\n",
         "Subject: a1/2\r\n", false},
        {"a letter and its mark over a fold",
         "Subject: =?utf-8?Q?=D0=B8?=\r\n =?utf-8?Q?=CC=86?=\r\n", "Subject: \xE9\r\n", false},
        // What a line's last word left open, written out when the next line does not fold
        // onto it: before the blanks and line end kept after it.
        {"a letter left open, blanks after it, no fold",
         "Subject: =?utf-8?Q?=D0=B8?=  \r\nFrom: a\r\n", "Subject: \xE8  \r\nFrom: a\r\n", false},
        {"a cut character left open, a continuation that is no word",
         "Subject: =?utf-8?Q?a=C2?=\t\r\n b\r\n", "Subject: a?\t\r\n b\r\n", false},
        {"a letter left open at the end of the header block", "Subject: =?utf-8?Q?=D0=B8?= \r\n",
         "Subject: \xE8 \r\n", false},
    };
    SetOption(kTranslateLatin, 1);
    SetOption(kTranslateBody, 0);  // the body stays as it came: its pass is tested elsewhere
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        Input(row.in + "\r\nbody \xBD");
        std::string raw = row.in;
        HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw.data()};
        const Translation t = Translate(kIncomingTranslator, kContextIncoming, input_,
                                        Path("out.msg"), row.host ? &headers : nullptr);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(Hex(t.output), Hex(row.out + "\r\nbody \xBD"));
        ExpectInputUnchanged();
    }
}

TEST_F(LatinMessages, AUtf8RunFoldedOverManyLinesIsCarriedAPieceAtATime) {
    // Each line one long word that folds onto the last: the run left open at each line's
    // end is only its cut-off tail, however many lines follow (it once grew line by line
    // past the held bytes). Each word ends inside a «П» and the next completes it.
    std::string message =
        "Subject: =?utf-8?B?" + EncodeB(std::string(600, 'x') + "\xD0") + "?=\r\n";
    std::string expected = "Subject: " + std::string(600, 'x');
    for (int line = 0; line < 12; ++line) {
        message += " =?utf-8?B?" + EncodeB("\x9F" + std::string(600, 'y') + "\xD0") + "?=\r\n";
        expected += "\xCF" + std::string(600, 'y');
    }
    message += " =?utf-8?Q?=9F?=\r\n\r\nbody";
    expected += "\xCF\r\n\r\nbody";
    for (const int latin : {0, 1}) {
        SetOption(kTranslateLatin, latin);
        Input(message);
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"));
        EXPECT_EQ(t.result, Ok);
        EXPECT_TRUE(t.output == expected) << "TranslateLatin=" << latin << ": " << t.output.size()
                                          << " bytes, not " << expected.size();
    }
}

TEST_F(LatinMessages, RawTextWrittenBestFitAtTheOutputBlocksEnd) {
    // Raw Latin-1 that grows written best fit, a line of a hundred «½» right where the output
    // block has room for the line as it came but not for its three bytes a byte: the room
    // reserved is the grown text's, not the raw text's (under ASan a write past the block
    // is a report of its own).
    const std::string declaring = "Content-Type: text/plain; charset=iso-8859-1\r\n";
    const std::string halves = "X-Half: " + std::string(100, '\xBD');
    std::string fitted = "X-Half: ";
    for (int i = 0; i < 100; ++i) {
        fitted += "1/2";
    }
    // The line's lead is the line end held from the line before: the padding's output
    // stands 120 bytes before the block's end when the line's room is asked for.
    const std::size_t before = kStreamBlockSize - 120 + 2;
    std::string padding = declaring;
    while (padding.size() + 200 < before) {
        padding += "X-Padding: " + std::string(98, 'a') + "\r\n";
    }
    padding += "X-Padding: " + std::string(before - padding.size() - 13, 'b') + "\r\n";
    ASSERT_EQ(padding.size(), before);
    const std::string head = padding + halves + "\r\n";
    Input(head + "\r\nbody\r\n");
    std::string raw = head;
    HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw.data()};
    const Translation t =
        Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), &headers);
    EXPECT_EQ(t.result, Ok);
    EXPECT_TRUE(t.output == padding + fitted + "\r\n\r\nbody\r\n")
        << t.output.size() << " bytes, not " << padding.size() + fitted.size() + 10;
    ExpectInputUnchanged();
}
