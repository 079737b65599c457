// The raw charset detector: the charset of header text written without encoded words.
// The raw bytes of the tables were written with Python's codecs (koi8_r, koi8_u, cp866,
// iso8859_5, cp1251, latin-1, utf-8) from the Unicode text in each row's comment; the
// letters of each charset are checked against glibc's iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "decode/raw_charset.h"

namespace {

RawTextStats StatsOf(std::string_view text) {
    RawTextStats stats{};
    AddRawText(stats, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return stats;
}

RawReading Detect(std::string_view text) {
    return DetectRawCharset(StatsOf(text));
}

std::string Converted(std::string text, RawReading charset) {
    if (const Charset* row = RowOf(charset)) {
        const unsigned char* table = row->table;
        for (char& c : text) {
            c = static_cast<char>(table[static_cast<unsigned char>(c)]);
        }
    }
    return text;
}

struct MessageCase {
    const char* what;
    std::string_view raw;
    RawReading expected;
    std::string_view cp1251;  // the text in Windows-1251 once converted
};

}  // namespace

TEST(RawCharsetDetection, FindsTheCharsetOfRawHeaderText) {
    // From: Иван Петров <ivan@example.ru> / Subject: Отчёт за квартал
    constexpr std::string_view kBlock1251 =
        "From: \xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2 <ivan@example.ru>\r\n"
        "Subject: \xCE\xF2\xF7\xB8\xF2 \xE7\xE0 \xEA\xE2\xE0\xF0\xF2\xE0\xEB\r\n";
    // Иван Петров
    constexpr std::string_view kName1251 = "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2";
    const MessageCase cases[] = {
        // A name alone, two words.
        {"koi8-r name", "\xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7", kReadKoi8r, kName1251},
        {"cp866 name", "\x88\xA2\xA0\xAD \x8F\xA5\xE2\xE0\xAE\xA2", kReadCp866, kName1251},
        {"iso-8859-5 name", "\xB8\xD2\xD0\xDD \xBF\xD5\xE2\xE0\xDE\xD2", kReadIso88595, kName1251},
        {"windows-1251 name stays", kName1251, kNoReading, kName1251},
        // A header block: the ASCII around the words separates them.
        {"koi8-r block",
         "From: \xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7 <ivan@example.ru>\r\n"
         "Subject: \xEF\xD4\xDE\xA3\xD4 \xDA\xC1 \xCB\xD7\xC1\xD2\xD4\xC1\xCC\r\n",
         kReadKoi8r, kBlock1251},
        {"cp866 block",
         "From: \x88\xA2\xA0\xAD \x8F\xA5\xE2\xE0\xAE\xA2 <ivan@example.ru>\r\n"
         "Subject: \x8E\xE2\xE7\xF1\xE2 \xA7\xA0 \xAA\xA2\xA0\xE0\xE2\xA0\xAB\r\n",
         kReadCp866, kBlock1251},
        {"iso-8859-5 block",
         "From: \xB8\xD2\xD0\xDD \xBF\xD5\xE2\xE0\xDE\xD2 <ivan@example.ru>\r\n"
         "Subject: \xBE\xE2\xE7\xF1\xE2 \xD7\xD0 \xDA\xD2\xD0\xE0\xE2\xD0\xDB\r\n",
         kReadIso88595, kBlock1251},
        {"windows-1251 block stays", kBlock1251, kNoReading, kBlock1251},
        // СРОЧНО: ОТЧЁТ ЗА КВАРТАЛ. Capitals read in another charset make small letters:
        // the detector must not prefer those.
        {"windows-1251 capitals stay",
         "\xD1\xD0\xCE\xD7\xCD\xCE: \xCE\xD2\xD7\xA8\xD2 \xC7\xC0 \xCA\xC2\xC0\xD0\xD2\xC0\xCB",
         kNoReading,
         "\xD1\xD0\xCE\xD7\xCD\xCE: \xCE\xD2\xD7\xA8\xD2 \xC7\xC0 \xCA\xC2\xC0\xD0\xD2\xC0\xCB"},
        {"koi8-r capitals",
         "\xF3\xF2\xEF\xFE\xEE\xEF: \xEF\xF4\xFE\xB3\xF4 \xFA\xE1 \xEB\xF7\xE1\xF2\xF4\xE1\xEC",
         kReadKoi8r,
         "\xD1\xD0\xCE\xD7\xCD\xCE: \xCE\xD2\xD7\xA8\xD2 \xC7\xC0 \xCA\xC2\xC0\xD0\xD2\xC0\xCB"},
        // Ukrainian in KOI8-U: its own letters make it more plausible than KOI8-R.
        {"koi8-u, Її ґанок і Єва", "\xB7\xA7 \xAD\xC1\xCE\xCF\xCB \xA6 \xB4\xD7\xC1", kReadKoi8u,
         "\xAF\xBF \xB4\xE0\xED\xEE\xEA \xB3 \xAA\xE2\xE0"},
        {"koi8-u block, Олена Ковальчук / Київ",
         "From: \xEF\xCC\xC5\xCE\xC1 \xEB\xCF\xD7\xC1\xCC\xD8\xDE\xD5\xCB <olena@example.ua>\r\n"
         "Subject: \xEB\xC9\xA7\xD7\r\n",
         kReadKoi8u,
         "From: \xCE\xEB\xE5\xED\xE0 \xCA\xEE\xE2\xE0\xEB\xFC\xF7\xF3\xEA <olena@example.ua>\r\n"
         "Subject: \xCA\xE8\xBF\xE2\r\n"},
        // One word of four letters is too little to tell a charset from chance.
        {"koi8-u Київ alone", "\xEB\xC9\xA7\xD7", kNoReading, "\xEB\xC9\xA7\xD7"},
        // Not Cyrillic: Latin-1 (Grüße aus München), UTF-8 (Привет, как дела?).
        {"latin-1",
         "Gr\xFC\xDF"
         "e aus M\xFCnchen",
         kNoReading,
         "Gr\xFC\xDF"
         "e aus M\xFCnchen"},
        {"utf-8",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBA\xD0\xB0\xD0\xBA "
         "\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB0?",
         kNoReading,
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBA\xD0\xB0\xD0\xBA "
         "\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB0?"},
        {"ascii only", "Subject: quarterly report\r\n", kNoReading,
         "Subject: quarterly report\r\n"},
        {"nothing", "", kNoReading, ""},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RawReading found = Detect(c.raw);
        EXPECT_EQ(static_cast<int>(found), static_cast<int>(c.expected));
        EXPECT_EQ(Converted(std::string(c.raw), found), c.cp1251);
    }
}

TEST(RawCharsetDetection, LeavesLoneBytesAndRandomBytesAlone) {
    for (int b = 0x80; b < 0x100; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Detect(byte), kNoReading);
        EXPECT_EQ(Detect("Subject: " + byte + "\r\n"), kNoReading);
    }
    // Any byte, and bytes of 0x80 and above only, 1-100 of them (the benchmark tries
    // millions of these).
    std::mt19937 rng(2047);
    for (int i = 0; i < 20000; ++i) {
        std::string text(1 + rng() % 100, '\0');
        const unsigned low = i % 2 == 0 ? 0x00 : 0x80;
        for (char& c : text) {
            c = static_cast<char>(low | (rng() & (low == 0 ? 0xFF : 0x7F)));
        }
        if (Detect(text) != kNoReading) {
            ADD_FAILURE() << "random input " << i << " was taken for Cyrillic";
        }
    }
}

TEST(RawCharsetDetection, RecognisesValidUtf8WithAMultibyteSequence) {
    const struct {
        const char* what;
        std::vector<std::string_view> runs;
        bool utf8;
    } cases[] = {
        {"Привет", {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}, true},
        {"in a header line", {"Subject: \xD0\x9F\xD1\x80\xD0\xB8\r\n"}, true},
        {"three and four bytes: euro, emoji", {"\xE2\x82\xAC \xF0\x9F\x98\x80"}, true},
        {"the last code point", {"\xF4\x8F\xBF\xBF"}, true},
        {"over several runs", {"From: \xD0\x9F\r\n", "Subject: \xD1\x80\r\n"}, true},
        {"ascii only", {"Subject: hello\r\n"}, false},
        {"nothing", {}, false},
        {"cut at the end", {"\xD0\x9F\xD1"}, false},
        {"cut by ascii", {"\xD0 \x9F"}, false},
        {"cut by the end of a run", {"\xD0", "\x9F"}, false},
        {"lone continuation", {"a\x80z"}, false},
        {"overlong two bytes", {"\xC0\xAF"}, false},
        {"overlong three bytes", {"\xE0\x80\xAF"}, false},
        {"surrogate", {"\xED\xA0\x80"}, false},
        {"above U+10FFFF", {"\xF4\x90\x80\x80"}, false},
        {"no such lead byte", {"\xF5\x80\x80\x80"}, false},
        {"koi8-r", {"\xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7"}, false},
        {"valid, then one bad byte", {"\xD0\x9F\xD1\x80", "ok \xFF"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawTextStats stats{};
        for (const std::string_view run : c.runs) {
            AddRawText(stats, reinterpret_cast<const unsigned char*>(run.data()), run.size());
        }
        EXPECT_EQ(IsUtf8Text(stats), c.utf8);
    }
}

namespace {

// The statistics of the block, whole and cut into runs at every word boundary, and
// one line at a time.
void CheckRunsAddUp(const std::string& block) {
    const RawTextStats whole = StatsOf(block);
    EXPECT_TRUE(DetectRawCharset(whole) == kReadKoi8r || IsUtf8Text(whole));
    std::vector<std::size_t> cuts;  // each cut starts a new run
    for (std::size_t i = 1; i < block.size(); ++i) {
        const auto before = static_cast<unsigned char>(block[i - 1]);
        const auto after = static_cast<unsigned char>(block[i]);
        const bool space = block[i - 1] == ' ' || block[i] == ' ' || block[i - 1] == '\n';
        if ((before < 0x80 && after < 0x80) || space) {
            cuts.push_back(i);
        }
    }
    ASSERT_GT(cuts.size(), 40U);
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        RawTextStats pieces = StatsOf(std::string_view(block).substr(0, cut));
        const std::string_view rest = std::string_view(block).substr(cut);
        AddRawText(pieces, reinterpret_cast<const unsigned char*>(rest.data()), rest.size());
        EXPECT_TRUE(pieces == whole);
    }
    RawTextStats lines{};
    for (std::size_t from = 0; from < block.size();) {
        const std::size_t to = block.find('\n', from) + 1;
        AddRawText(lines, reinterpret_cast<const unsigned char*>(block.data() + from), to - from);
        from = to;
    }
    EXPECT_TRUE(lines == whole);
}

}  // namespace

TEST(RawCharsetDetection, RunsSplitAtWordBoundariesAddUpToTheWhole) {
    // The KOI8-R block above and the same text in UTF-8, whole and one line at a time,
    // and split between two ASCII characters inside a line.
    for (const std::string block :
         {"From: \xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7 <ivan@example.ru>\r\n"
          "Subject: \xEF\xD4\xDE\xA3\xD4 \xDA\xC1 \xCB\xD7\xC1\xD2\xD4\xC1\xCC\r\n"
          "Received: from mail.example.ru by mx.example.ru; Mon, 1 Jan 2024 10:00:00 +0300\r\n",
          "From: \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD (\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0"
          "\xBE\xD0\xB2) <ivan@example.ru>\r\nSubject: \xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1"
          "\x82 \xD0\xB7\xD0\xB0 \xD0\xBA\xD0\xB2\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\xD0\xBB"
          "\r\n"}) {
        CheckRunsAddUp(block);
    }
}

TEST(RawCharsetDetection, ReadsUtf8AsItsCharactersAndCountsWords) {
    // «Отчёт (за) квартал» in UTF-8: 14 letters, 11 of them after a letter, three words
    // (the one in brackets too); read as KOI8-R bytes it is no Russian at all.
    const RawTextStats utf8 = StatsOf(
        "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 (\xD0\xB7\xD0\xB0) \xD0\xBA\xD0"
        "\xB2\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\xD0\xBB");
    EXPECT_TRUE(IsUtf8Text(utf8));
    EXPECT_EQ(utf8.utf8Characters, 14U);
    EXPECT_EQ(utf8.utf8Letters, 14U);
    EXPECT_EQ(utf8.utf8LetterPairs, 11U);
    EXPECT_EQ(utf8.utf8Pairs, 11U + 6U);  // and a pair on each side of each word
    EXPECT_EQ(utf8.words, 3U);
    EXPECT_GT(utf8.utf8Score, utf8.score[kReadKoi8r] + 200);
    // «Grüße»: Latin letters Windows-1251 lacks, read as the ASCII letters around them.
    const RawTextStats latin = StatsOf(
        "Gr\xC3\xBC\xC3\x9F"
        "e");
    EXPECT_EQ(latin.utf8LatinLetters, 2U);
    EXPECT_EQ(latin.utf8Letters, 0U);
    EXPECT_EQ(latin.utf8LetterPairs, 0U);
    EXPECT_EQ(latin.words, 0U) << "the 8-bit bytes do not start the word";
    EXPECT_GT(latin.utf8Score, -32);
    // An emoji and a middle dot are no letters; broken UTF-8 stops the reading.
    EXPECT_EQ(StatsOf("\xF0\x9F\x98\x80 \xC2\xB7").utf8Letters +
                  StatsOf("\xF0\x9F\x98\x80 \xC2\xB7").utf8LatinLetters,
              0U);
    EXPECT_EQ(StatsOf("\xF0\x9F\x98\x80 \xC2\xB7").utf8Characters, 2U);
    const RawTextStats broken = StatsOf("\xD0\x9F\xFF\xD1\x80");
    EXPECT_EQ(broken.utf8Characters, 1U);
    EXPECT_EQ(broken.words, 1U);
}

TEST(RawCharsetDetection, ReadsALetterOnlyWhereTheCharsetHasOne) {
    // Each reading's tables also map box drawing and control characters onto codes
    // that are letters in Windows-1251 (KOI8-R's 0xA8 onto "і"): a byte counts as a
    // letter only where iconv reads a letter of Russian, Ukrainian, Belarusian, Bulgarian,
    // Serbian or Macedonian from it.
    const std::u32string letters =
        U"абвгдеёжзийклмнопрстуфхцчшщъыьэюяґєіїўђѓјљњћќџѕ"
        U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯҐЄІЇЎЂЃЈЉЊЋЌЏЅ";
    const char* charsets[kRawReadingCount] = {"KOI8-R",     "KOI8-U", "CP866",
                                              "ISO-8859-5", "CP1251", "MAC-CYRILLIC"};
    for (int r = 0; r < kRawReadingCount; ++r) {
        SCOPED_TRACE(charsets[r]);
        iconv_t cd = iconv_open("UTF-32LE", charsets[r]);
        // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        int counted = 0;
        for (int b = 0x80; b < 0x100; ++b) {
            char in = static_cast<char>(b);
            char32_t out = 0;
            char* inPos = &in;
            char* outPos = reinterpret_cast<char*>(&out);
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool decoded = iconv(cd, &inPos, &inLeft, &outPos, &outLeft) == 0;
            const bool letter = decoded && letters.find(out) != std::u32string::npos;
            // Two of the same byte: one letter after a letter, if it is one.
            const std::string twice(2, static_cast<char>(b));
            EXPECT_EQ(StatsOf(twice).letterPairs[r], letter ? 1U : 0U) << "byte " << b;
            counted += letter ? 1 : 0;
        }
        iconv_close(cd);
        // Every Russian letter, ё and Ё included, in all six; the Ukrainian ones
        // where the charset has them.
        EXPECT_GE(counted, 66);
    }
}

TEST(RawCharsetDetection, WeighedInTwoHalvesTheStatisticsAreTheWhole) {
    // Each case a list of runs: UTF-8 a character of which two runs cut, KOI8-R, UTF-8
    // broken mid-run, and more high bytes than are weighed.
    std::string longText;
    while (longText.size() < 2 * kWeighedHighBytes) {
        longText += "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ";
    }
    const std::vector<std::vector<std::string>> cases = {
        {"\xD0\x9F\xD1\x80\xD0", "\xB8\xD0\xB2", "\xD0\xB5\xD1\x82 (\xD0\xB7\xD0\xB0)"},
        {"\xEF\xD4\xDE\xA3\xD4 \xDA\xC1", " \xCB\xD7\xC1\xD2\xD4\xC1\xCC"},
        {"\xD0\x9E\xD1\x82\xD1\x87 \xC3\xBC",
         "\xD0\x9F\xFF\xD1\x80 a\xE9"
         "b",
         "\xD1\x82"},
        {longText, "\xD0\x9F\xD1\x80"},
    };
    for (const auto& runs : cases) {
        RawTextStats whole{};
        RawTextStats halves{};
        for (const std::string& run : runs) {
            AddRawText(whole, reinterpret_cast<const unsigned char*>(run.data()), run.size());
            AddUtf8Text(halves, reinterpret_cast<const unsigned char*>(run.data()), run.size());
        }
        std::uint32_t weighed = 0;
        for (const std::string& run : runs) {
            AddSingleByteText(halves, &weighed, reinterpret_cast<const unsigned char*>(run.data()),
                              run.size());
        }
        EXPECT_TRUE(halves == whole) << runs.front().substr(0, 12);
        EXPECT_EQ(weighed, whole.highBytes);
    }
}

TEST(RawCharsetDetection, PastTheCapOnlyUtf8IsChecked) {
    // Привет again and again: far more high bytes than are weighed.
    std::string text;
    while (text.size() < 2 * kWeighedHighBytes) {
        text += "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ";
    }
    RawTextStats stats = StatsOf(text);
    EXPECT_EQ(stats.highBytes, kWeighedHighBytes);
    EXPECT_TRUE(IsUtf8Text(stats));
    const RawTextStats weighed = stats;
    AddRawText(stats, reinterpret_cast<const unsigned char*>("\xD0"), 1);  // a cut character
    EXPECT_FALSE(IsUtf8Text(stats));
    stats.utf8Broken = weighed.utf8Broken;
    EXPECT_TRUE(stats == weighed);  // nothing else moved
}
