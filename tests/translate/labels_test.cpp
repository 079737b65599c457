// Charset labels repaired (RepairCharsetLabels): the names mailers write, KOI8-U inside
// KOI8-R, and the second opinion the bytes give on every label. The bytes are Python's
// codecs' of the texts named in the comments.
#include <gtest/gtest.h>

#include <string>

#include "decode/charsets.h"
#include "decode/message.h"
#include "tests/support/header_runs.h"
#include "tests/support/scan_helpers.h"
#include "tests/support/translate_files.h"
#include "tests/support/word_encoders.h"

namespace {

constexpr DecoderSwitches kRepairing{
    .ignoreCharset = true, .translate = true, .utf8 = true, .raw = true, .repairLabels = true};
constexpr DecoderSwitches kAsBefore{
    .ignoreCharset = true, .translate = true, .utf8 = true, .raw = true, .repairLabels = false};

// «Рус» in KOI8-R, and in Windows-1251.
const std::string kRusKoi = "\xF2\xD5\xD3";
const std::string kRus1251 = "\xD0\xF3\xF1";

}  // namespace

TEST(RepairedLabels, NamesMailersWriteFindTheirCharset) {
    struct Row {
        const char* why;
        std::string in;
        std::string repaired;  // with labels repaired
        std::string before;    // as labels were read before
        DecoderSwitches on = kRepairing;
    };
    const Row rows[] = {
        {"koi8: an unlisted charset before, decoded untranslated", "=?koi8?B?8tXT?=", kRus1251,
         kRusKoi},
        {"a language suffix is cut off", "=?koi8-r*ru?Q?=F2=D5=D3?=", kRus1251, kRusKoi},
        {"UTF8 and a suffix", "=?UTF8*en?B?0KDRg9GB?=", kRus1251, "\xD0\xA0\xD1\x83\xD1\x81"},
        {"cyrillic is ISO-8859-5", "=?cyrillic?Q?=C0=E3=E1?=", kRus1251, "\xC0\xE3\xE1"},
        {"866 is CP866", "=?866?Q?=90=E3=E1?=", kRus1251, "\x90\xE3\xE1"},
        {"x-mac-cyrillic: capitals at 0x80", "=?x-mac-cyrillic?Q?=90=F3=F1?=", kRus1251,
         "\x90\xF3\xF1"},
        {"us-ascii with a suffix keeps its CP866 reading", "=?us-ascii*en?Q?=90=E3=E1?=", kRus1251,
         "\x90\xE3\xE1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(ScanText(r.in, kHeaderLineMode, r.on).out, r.repaired);
        DecoderSwitches before = r.on;
        before.repairLabels = false;
        EXPECT_EQ(ScanText(r.in, kHeaderLineMode, before).out, r.before);
    }
}

TEST(RepairedLabels, LabelsCountWhileIgnoreCharSetIsOffAndNotWithoutTranslation) {
    DecoderSwitches listedOnly = kRepairing;
    listedOnly.ignoreCharset = false;
    EXPECT_EQ(ScanText("=?cp1251?Q?=D0=F3=F1?=", kHeaderLineMode, listedOnly).out, kRus1251);
    EXPECT_EQ(ScanText("=?koi8?B?8tXT?=", kHeaderLineMode, listedOnly).result, kAllDecoded);
    // TranslateHeaders off switches the repair off: the label is unlisted again.
    listedOnly.translate = false;
    const Scanned off = ScanText("=?koi8?B?8tXT?=", kHeaderLineMode, listedOnly);
    EXPECT_EQ(off.result, kNothingDecodable);
    EXPECT_EQ(off.out, "=?koi8?B?8tXT?=");
}

TEST(RepairedLabels, TheDeclaredCharsetByItsLabels) {
    const char headers[] = "Content-Type: text/plain; charset=\"cp-866\"\r\n";
    EXPECT_EQ(DeclaredCharset(headers, DeclaringSwitches(true, true)).status,
              DeclaredStatus::UnknownValue);
    EXPECT_EQ(
        DeclaredCharset("Content-Type: text/plain; charset=koi8\r\n", DeclaringSwitches(true, true))
            .charset,
        &kKoi8r);
    EXPECT_EQ(DeclaredCharset("Content-Type: text/plain; charset=koi8\r\n",
                              DeclaringSwitches(true, false))
                  .status,
              DeclaredStatus::UnknownValue);
    EXPECT_EQ(
        DeclaredCharset("Content-Type: text/plain; charset=utf8", DeclaringSwitches(false, true))
            .status,
        DeclaredStatus::UnknownValue)
        << "UTF-8 unknown while TranslateUtf8 is off";
    // "UNKNOWN" words read in a declared x-mac-cyrillic.
    const char mac[] = "Content-Type: text/plain; charset=x-mac-cyrillic\r\n";
    EXPECT_EQ(ScanText("=?UNKNOWN?Q?=90=F3=F1?=", kHeaderLineMode, kRepairing, mac).out, kRus1251);
}

namespace {

// «Встреча выпускников в субботу» in Windows-1251, and as Base64 of each charset's bytes;
// «Зустріч випускників у суботу» likewise.
const std::string kMeeting1251 =
    "\xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xE2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2 \xE2 "
    "\xF1\xF3\xE1\xE1\xEE\xF2\xF3";
const char kMeetingKoiB64[] = "99PU0sXewSDX2dDV08vOycvP1yDXINPVwsLP1NU=";
const char kMeeting1251B64[] = "wvHy8OX34CDi++/z8ert6Oru4iDiIPHz4eHu8vM=";
const char kMeetingUtf8B64[] =
    "0JLRgdGC0YDQtdGH0LAg0LLRi9C/0YPRgdC60L3QuNC60L7QsiDQsiDRgdGD0LHQsdC+0YLRgw==";
const char kMeetingCp866B64[] = "guHi4KXnoCCi66/j4aqtqKquoiCiIOHjoaGu4uM=";
const std::string kZustrich1251 =
    "\xC7\xF3\xF1\xF2\xF0\xB3\xF7 \xE2\xE8\xEF\xF3\xF1\xEA\xED\xE8\xEA\xB3\xE2 \xF3 "
    "\xF1\xF3\xE1\xEE\xF2\xF3";
const char kZustrichKoiUB64[] = "+tXT1NKm3iDXydDV08vOycum1yDVINPVws/U1Q==";
// «Grüße aus München» in Latin-1.
const char kGruesseB64[] = "R3L832UgYXVzIE38bmNoZW4=";
const std::string kGruesse =
    "Gr\xFC\xDF"
    "e aus M\xFCnchen";

std::string Word(const char* label, const char* base64) {
    return std::string("=?") + label + "?B?" + base64 + "?=";
}

// The subject line of a message whose header block holds it, decoded as the header pass
// decodes it, the message read first.
std::string SubjectOf(const std::string& word, DecoderSwitches on = kRepairing,
                      const std::string& more = "") {
    const std::string line = "Subject: " + word + "\n";
    const std::string block = "From: a@b.example\r\n" + more + "Subject: " + word + "\r\n";
    return ScanText(line, ModeOf(true, false), on, block.c_str()).out;
}

}  // namespace

TEST(RepairedLabels, TheBytesOverruleALabelThatDoesNotFitThem) {
    struct Row {
        const char* why;
        std::string word;
        std::string repaired;  // with labels repaired; taken at their word, it reads otherwise
    };
    const Row rows[] = {
        {"Windows-1251 labelled koi8-r", Word("koi8-r", kMeeting1251B64), kMeeting1251},
        {"KOI8-R labelled windows-1251", Word("windows-1251", kMeetingKoiB64), kMeeting1251},
        {"KOI8-R labelled utf-8", Word("utf-8", kMeetingKoiB64), kMeeting1251},
        {"UTF-8 labelled koi8-r", Word("koi8-r", kMeetingUtf8B64), kMeeting1251},
        {"CP866 labelled koi8-r", Word("koi8-r", kMeetingCp866B64), kMeeting1251},
        {"KOI8-U labelled koi8-r: KOI8-U's table", Word("koi8-r", kZustrichKoiUB64), kZustrich1251},
        {"KOI8-U labelled windows-1251", Word("windows-1251", kZustrichKoiUB64), kZustrich1251},
        {"KOI8-U labelled UNKNOWN, nothing declared: KOI8-U's table",
         Word("UNKNOWN", kZustrichKoiUB64), kZustrich1251},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(SubjectOf(r.word), "Subject: " + r.repaired + "\n");
        EXPECT_NE(SubjectOf(r.word, kAsBefore), "Subject: " + r.repaired + "\n");
    }
}

TEST(RepairedLabels, ALabelThatFitsItsBytesAndTextThatIsNoCyrillicStay) {
    struct Row {
        const char* why;
        std::string word;
        std::string out;
    };
    const Row rows[] = {
        {"koi8-r", Word("koi8-r", kMeetingKoiB64), kMeeting1251},
        {"windows-1251", Word("windows-1251", kMeeting1251B64), kMeeting1251},
        {"utf-8", Word("utf-8", kMeetingUtf8B64), kMeeting1251},
        {"ibm866", Word("ibm866", kMeetingCp866B64), kMeeting1251},
        {"koi8-u", Word("koi8-u", kZustrichKoiUB64), kZustrich1251},
        {"Latin-1 labelled iso-8859-1: unlisted, untranslated", Word("iso-8859-1", kGruesseB64),
         kGruesse},
        {"Latin-1 labelled windows-1251", Word("windows-1251", kGruesseB64), kGruesse},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(SubjectOf(r.word), "Subject: " + r.out + "\n");
        EXPECT_EQ(SubjectOf(r.word), SubjectOf(r.word, kAsBefore));
    }
    // Latin-1 labelled koi8-r reads as the label says, whether repaired or not.
    const std::string koi = Word("koi8-r", kGruesseB64);
    EXPECT_EQ(SubjectOf(koi), SubjectOf(koi, kAsBefore));
}

TEST(RepairedLabels, TheWordsOfOneLabelAreWeighedTogether) {
    // «Иван» alone under a wrong label reads right: its KOI8-R reading «хБЮМ» has a case
    // no word has. With the subject of the same label in the same message it is read as
    // the subject is.
    const std::string ivan = Word("koi8-r", "yOLg7Q==");  // «Иван» in Windows-1251
    EXPECT_EQ(SubjectOf(ivan), "Subject: \xC8\xE2\xE0\xED\n");
    const std::string from = "From: " + ivan + "\r\n";
    EXPECT_EQ(SubjectOf(Word("koi8-r", kMeeting1251B64), kRepairing, from),
              "Subject: " + kMeeting1251 + "\n");
    const std::string block = from + "Subject: " + Word("koi8-r", kMeeting1251B64) + "\r\n";
    EXPECT_EQ(ScanText("From: " + ivan + "\n", ModeOf(true, false), kRepairing, block.c_str()).out,
              "From: \xC8\xE2\xE0\xED\n");
    // A word folded onto the next line continues the text of the last.
    const std::string folded = "Subject: " + Word("koi8-r", "wvHy8OX34CDi++/z8ert6Oru4g==") +
                               "\r\n " + Word("koi8-r", "IOIg8fPh4e7y8w==") + "\r\n";
    EXPECT_EQ(
        ScanText("Subject: " + Word("koi8-r", "wvHy8OX34CDi++/z8ert6Oru4g==") + "\n",
                 ModeOf(true, false), kRepairing, folded.c_str())
            .out,
        "Subject: \xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xE2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2\n");
}

TEST(RepairedLabels, ShortValidUtf8CountsOnlyWhenItReadsAsText) {
    // Raw text without a label, the subject line as the header pass reads it.
    struct Row {
        const char* why;
        std::string raw;
        std::string repaired;
        std::string before;
    };
    const std::string middleDot = "\xB7";
    const Row rows[] = {
        {"«ТЗ» in ISO-8859-5 is C2 B7, a middle dot in UTF-8: left as it came", "\xC2\xB7",
         "\xC2\xB7", middleDot},
        {"«сверки» in CP866: two three-byte sequences of no script it could be",
         "\xE1\xA2\xA5\xE0\xAA\xA8", "\xE1\xA2\xA5\xE0\xAA\xA8", "??"},
        {"«и» in UTF-8: a letter", "\xD0\xB8", "\xE8", "\xE8"},
        {"an emoji alone: no single-byte reading is text either", "\xF0\x9F\x98\x80", "?", "?"},
        {"«Grüße» in UTF-8: Latin letters in a word",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr??e", "Gr??e"},
        {"«à» in UTF-8: a Latin-1 letter", "\xC3\xA0", "?", "?"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const std::string line = "Subject: " + r.raw + "\n";
        const std::string block = "Subject: " + r.raw + "\r\n";
        EXPECT_EQ(ScanText(line, ModeOf(true, false), kRepairing, block.c_str()).out,
                  "Subject: " + r.repaired + "\n");
        EXPECT_EQ(ScanText(line, ModeOf(true, false), kAsBefore, block.c_str()).out,
                  "Subject: " + r.before + "\n");
    }
    // Declared ISO-8859-5, the same two bytes are «ТЗ».
    const char iso[] = "Subject: \xC2\xB7\r\nContent-Type: text/plain; charset=iso-8859-5\r\n";
    EXPECT_EQ(ScanText("Subject: \xC2\xB7\n", ModeOf(true, false), kRepairing, iso).out,
              "Subject: \xD2\xC7\n");
}

TEST(RepairedLabels, AbbreviationsInWindows1251StayWithoutALabel) {
    // «ООО», «ФОП», «ТЗ», «ЧП», «ДП», «КП», «ИП» alone, and after «Re:».
    for (const std::string& abbreviation :
         std::initializer_list<std::string>{"\xCE\xCE\xCE", "\xD4\xCE\xCF", "\xD2\xC7", "\xD7\xCF",
                                            "\xC4\xCF", "\xCA\xCF", "\xC8\xCF"}) {
        for (const std::string& subject : {abbreviation, "Re: " + abbreviation}) {
            SCOPED_TRACE(subject);
            const std::string block = "From: a@b.example\r\nSubject: " + subject + "\r\n";
            EXPECT_EQ(ScanText("Subject: " + subject + "\n", ModeOf(true, false), kRepairing,
                               block.c_str())
                          .out,
                      "Subject: " + subject + "\n");
        }
    }
}

TEST(RepairedLabels, TheDeclaredCharsetGetsItsSecondOpinionToo) {
    // «Иван Петров» in KOI8-R as an "UNKNOWN" word, and raw, in a message declaring
    // windows-1251.
    const char declared[] = "Content-Type: text/plain; charset=windows-1251\r\n";
    const std::string word = "=?UNKNOWN?B?6dfBziDwxdTSz9c=?=";
    const std::string ivan = "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2";
    const std::string block = std::string("From: ") + word + "\r\n" + declared;
    EXPECT_EQ(ScanText("From: " + word + "\n", ModeOf(true, false), kRepairing, block.c_str()).out,
              "From: " + ivan + "\n");
    EXPECT_EQ(ScanText("From: " + word + "\n", ModeOf(true, false), kAsBefore, block.c_str()).out,
              "From: \xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7\n");
    const std::string rawKoi = "\xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7";
    const std::string raw = "From: " + rawKoi + "\r\n" + declared;
    EXPECT_EQ(ScanText("From: " + rawKoi + "\n", ModeOf(true, false), kRepairing, raw.c_str()).out,
              "From: " + ivan + "\n");
}

TEST(RepairedLabels, WindowsAndMacCyrillicAreToldApartByTheirCapitals) {
    // «Встреча Выпускников в Субботу» in Windows-1251 under x-mac-cyrillic: read as Mac
    // Cyrillic its capitals are signs; its small letters read alike either way.
    const std::string meeting =
        "\xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xC2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2 \xE2 "
        "\xD1\xF3\xE1\xE1\xEE\xF2\xF3";
    EXPECT_EQ(SubjectOf(Word("x-mac-cyrillic", "wvHy8OX34CDC++/z8ert6Oru4iDiINHz4eHu8vM=")),
              "Subject: " + meeting + "\n");
    // The same in Mac Cyrillic, under its own label and under windows-1251.
    std::string mac = meeting;
    for (char& c : mac) {
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(b >= 0xC0 && b <= 0xDF ? b - 0x40 : b);
    }
    const std::string b64 = "gvHy8OX34CCC++/z8ert6Oru4iDiIJHz4eHu8vM=";
    EXPECT_EQ(SubjectOf(Word("x-mac-cyrillic", b64.c_str())), "Subject: " + meeting + "\n");
    // Under windows-1251 its reading is text (its small letters are Windows-1251's): Mac
    // Cyrillic overrules only a reading that is no text, so that Serbian «ђ» and «ј»
    // stay under their right label.
    EXPECT_EQ(SubjectOf(Word("windows-1251", b64.c_str())), "Subject: " + mac + "\n");
    EXPECT_EQ(SubjectOf(Word("windows-1251", b64.c_str()), kAsBefore), "Subject: " + mac + "\n");
}

namespace {

class RepairedLabelsTranslation : public MessageFileTest {};

}  // namespace

TEST_F(RepairedLabelsTranslation, TheMessageIsReadOnceFromTheHostsBlockOrTheFilesLines) {
    // Windows-1251 text labelled koi8-r in the From and the Subject, folded; the second
    // opinion is settled before the pass from the host's raw header block, or from the
    // file's own header lines, and both the file and the subject box read it.
    const std::string head = "From: " + Word("koi8-r", "yOLg7Q==") + " <ivan@example.ru>\r\n" +
                             "Subject: " + Word("koi8-r", "wvHy8OX34CDi++/z8ert6Oru4g==") +
                             "\r\n " + Word("koi8-r", "IOIg8fPh4e7y8w==") + "\r\n" +
                             "Content-Type: text/plain; charset=koi8-r\r\n";
    const std::string body = "\r\nbody\r\n";
    const std::string outHead =
        "From: \xC8\xE2\xE0\xED <ivan@example.ru>\r\nSubject: " + kMeeting1251 +
        "\r\nContent-Type: text/plain; charset=koi8-r\r\n";
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "the host's raw header block" : "the file's header lines");
        Input(head + body);
        ResetSubjectWindow();
        std::string raw = head;
        std::string subject = "Re: " + Word("koi8-r", "wvHy8OX34CDi++/z8ert6Oru4g==");
        HeaderFields headers{
            28, nullptr, nullptr, subject.c_str(), nullptr, nullptr, host ? raw.c_str() : nullptr};
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), &headers);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, outHead + body);
        // The box gets the host's Subject, read by the same answers.
        EXPECT_EQ(SubjectWindow().text,
                  "Re: \xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xE2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2");
        ExpectInputUnchanged();
    }
    SetOption(kRepairCharsetLabels, 0);
    Input(head + body);
    const Translation off =
        Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"));
    EXPECT_NE(off.output, outHead + body) << "taken at their word, the labels read otherwise";
}

TEST(HeaderStats, WeighsTheDecodedTextOfEachCyrillicLabelsWords) {
    // «Привет» in UTF-8 cut inside its «и» (D0 B8) by two words, then on a folded line;
    // a Latin-1 word and a us-ascii one, whose labels get no second opinion.
    const std::string block =
        "Subject: =?utf-8?B?0J/RgNC=?= =?utf-8?B?uNCy?=\r\n =?UTF-8?Q?=D0=B5=D1=82?=\r\n"
        "From: =?iso-8859-1?Q?caf=E9?= =?us-ascii?Q?=90?=\r\n";
    const HeaderStats stats = GatherHeaderStats(kRepairing, HostHeaderBlock(block.c_str()));
    const RawTextStats* utf8 = EvidenceOf(stats, &kUtf8);
    ASSERT_NE(utf8, nullptr);
    EXPECT_TRUE(IsUtf8Text(*utf8)) << "the adjacent words read as one text";
    EXPECT_EQ(utf8->utf8Characters, 6U);
    EXPECT_EQ(stats.labelCount, 1U);
    EXPECT_EQ(stats.raw.highBytes, 0U) << "the raw text is the words' ASCII";
    // A line that does not start with a blank is no fold: the word after it is a text of
    // its own, and a cut character in it breaks the UTF-8.
    for (const std::string next : {"X: =?utf-8?B?uNCy?=", "=?utf-8?B?uNCy?="}) {
        SCOPED_TRACE(next);
        const std::string lines = "Subject: =?utf-8?B?0J/RgNC=?=\r\n" + next + "\r\n";
        const HeaderStats apart = GatherHeaderStats(kRepairing, HostHeaderBlock(lines.c_str()));
        EXPECT_FALSE(IsUtf8Text(*EvidenceOf(apart, &kUtf8)));
    }
}

TEST(HeaderStats, AUtf8LabelsWordsAreReadInEveryReadingWhenAsked) {
    // «Отчёт за квартал» in KOI8-R under a utf-8 label, a word on each line: the whole
    // evidence is that of the words' text, whether their runs were kept (a few words) or
    // outgrew the room (many), and the label does not hold by its UTF-8 reading.
    const std::string koi = "\xEF\xD4\xDE\xA3\xD4 \xDA\xC1 \xCB\xD7\xC1\xD2\xD4\xC1\xCC";
    std::string word = "=?utf-8?Q?";
    for (const char c : koi) {
        static const char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(c);
        word += c == ' ' ? std::string("_") : std::string{'=', kHex[b >> 4], kHex[b & 15]};
    }
    word += "?=";
    for (const std::size_t words : {std::size_t{3}, kKeptRunBytes / koi.size() + 1}) {
        SCOPED_TRACE(words);
        RawTextStats text{};
        std::string block;
        for (std::size_t i = 0; i < words; ++i) {
            block += "X-Note: " + word + "\r\n";
            AddRawText(text, reinterpret_cast<const unsigned char*>(koi.data()), koi.size());
        }
        const HeaderStats stats = GatherHeaderStats(kRepairing, HostHeaderBlock(block.c_str()));
        ASSERT_EQ(stats.labelCount, 1U);
        EXPECT_EQ(stats.keptFull, words > 3);
        EXPECT_TRUE(WholeEvidence(stats, 0) == text);
        EXPECT_FALSE(Utf8LabelHolds(stats.labels[0].stats));
    }
}

TEST(HeaderStats, LooksForWordsInTheFirstPartOfTheBlockOnly) {
    std::string padding;
    while (padding.size() < kWordEvidenceBytes) {
        padding += "Received: from a.example by b.example; Mon, 1 Jan 2024 10:00:00\r\n";
    }
    const std::string word = "Subject: " + Word("koi8-r", kMeeting1251B64) + "\r\n";
    // In one run or in two, as a message file's long header block comes.
    HeaderRuns apart{{padding, word}};
    HeaderRuns whole{{padding + word}};
    for (HeaderRuns* runs : {&apart, &whole}) {
        SCOPED_TRACE(runs->runs.size());
        const HeaderStats stats = GatherHeaderStats(kRepairing, FileLinesBlock(*runs));
        EXPECT_EQ(EvidenceOf(stats, &kKoi8r), nullptr);
        EXPECT_GE(stats.wordBytes, kWordEvidenceBytes) << "the padding was looked at";
    }
    // The word alone is weighed; off, nothing is gathered at all.
    HeaderRuns alone{{word}};
    EXPECT_NE(EvidenceOf(GatherHeaderStats(kRepairing, FileLinesBlock(alone)), &kKoi8r), nullptr);
    EXPECT_EQ(GatherHeaderStats(kAsBefore, FileLinesBlock(alone)).labelCount, 0U);
}

namespace {

// «Встреча выпускников в субботу» in Windows-1251 read as KOI8-R («бЯРПЕВЮ БШОСЯЙМХЙНБ Б
// ЯСААНРС»; KOI8-U reads it alike): a koi8-r label taken at its word.
const std::string kMeeting1251AsKoi =
    "\xE1\xDF\xD0\xCF\xC5\xC2\xDE \xC1\xD8\xCE\xD1\xDF\xC9\xCC\xD5\xC9\xCD\xC1 \xC1 "
    "\xDF\xD1\xC0\xC0\xCD\xD0\xD1";

// Padding header lines of exactly `length` bytes, CR LF included.
std::string PaddingLines(std::size_t length) {
    std::string padding;
    while (padding.size() + 200 < length) {
        padding += "Received: from a.example by b.example; " + std::string(59, 'r') + "\r\n";
    }
    return padding + "X-Padding: " + std::string(length - padding.size() - 13, 'p') + "\r\n";
}

}  // namespace

TEST_F(RepairedLabelsTranslation, ThePreReadsLimitsOnEachSideOfTheirEdge) {
    // Windows-1251 text labelled koi8-r is read as Windows-1251 once its label's words are
    // weighed, and as KOI8-R when they are not: the words of a line that starts inside the
    // first kWordEvidenceBytes of the block are weighed, and the words of eight labels (every
    // label with a Cyrillic reading there is; no ninth can come).
    const std::string wrong = "Subject: " + Word("koi8-r", kMeeting1251B64) + "\r\n";
    const std::string others[] = {
        "X-A: " + Word("windows-1251", kMeeting1251B64) + "\r\n",
        "X-B: " + Word("utf-8", kMeetingUtf8B64) + "\r\n",
        "X-C: " + Word("koi8-u", kZustrichKoiUB64) + "\r\n",
        "X-D: " + Word("cp866", kMeetingCp866B64) + "\r\n",
        "X-E: " + Word("iso-8859-5", "suHi4NXn0CDS69/j4drd2Nre0iDSIOHj0dHe4uM=") + "\r\n",
        "X-F: " + Word("UNKNOWN", kMeetingKoiB64) + "\r\n",
        "X-G: " + Word("x-mac-cyrillic", "gvHy8OX34CDi++/z8ert6Oru4iDiIPHz4eHu8vM=") + "\r\n",
    };
    std::string sixBefore;
    for (std::size_t i = 0; i < 6; ++i) {
        sixBefore += others[i];
    }
    const struct {
        const char* why;
        std::string before;  // the header lines before the Subject
        bool weighed;
    } rows[] = {
        {"the line starts a byte before the edge", PaddingLines(kWordEvidenceBytes - 1), true},
        {"the line starts at the edge", PaddingLines(kWordEvidenceBytes), false},
        {"the line starts a byte after the edge", PaddingLines(kWordEvidenceBytes + 1), false},
        {"the seventh label", sixBefore, true},
        {"the eighth label", sixBefore + others[6], true},
    };
    ASSERT_EQ(std::size(others) + 1, kMaxLabels);
    const std::string contentType = "Content-Type: text/plain; charset=koi8-r\r\n";
    for (const auto& row : rows) {
        const std::string head = row.before + wrong + contentType;
        const std::string subject =
            "Subject: " + (row.weighed ? kMeeting1251 : kMeeting1251AsKoi) + "\r\n";
        for (const bool host : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.why << (host ? ", the host's block" : ""));
            Input(head + "\r\nbody\r\n");
            std::string raw = head;
            HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw.c_str()};
            const Translation t = Translate(kIncomingTranslator, kContextIncoming, input_,
                                            Path("out.msg"), host ? &headers : nullptr);
            EXPECT_EQ(t.result, Ok);
            const std::size_t at = t.output.find("\r\nSubject: ") + 2;
            ASSERT_NE(at, std::string::npos + 2);
            EXPECT_EQ(Hex(t.output.substr(at, subject.size())), Hex(subject));
        }
    }
}

TEST(HeaderStats, TheKeptRunsOnEachSideOfTheirRoom) {
    // A utf-8 label's runs are kept, each after its length in two bytes, while they fit
    // the room; one byte more and its single-byte readings are weighed as the words come.
    // Either way the whole evidence is that of the words' text. Each line one run of 62
    // bytes of KOI8-R («Отчёт за квартал и план на год ...»), 128 of them 64 bytes each.
    const std::string text =
        "\xEF\xD4\xDE\xA3\xD4 \xDA\xC1 \xCB\xD7\xC1\xD2\xD4\xC1\xCC \xC9 "
        "\xD0\xCC\xC1\xCE \xCE\xC1 \xC7\xCF\xC4 ";
    std::string run;
    while (run.size() < 62) {
        run += text;
    }
    run.resize(62);
    ASSERT_EQ(kKeptRunBytes % 64, 0U);
    const std::size_t runs = kKeptRunBytes / 64;
    for (const std::size_t extra : {0, 1}) {
        SCOPED_TRACE(testing::Message() << kKeptRunBytes + extra << " bytes of kept runs");
        RawTextStats whole{};
        std::string block;
        for (std::size_t i = 0; i < runs; ++i) {
            const std::string bytes = i + 1 < runs ? run : run + std::string(extra, 'x');
            block += "X-Note: =?utf-8?Q?" + EncodeQ(bytes) + "?=\r\n";
            AddRawText(whole, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        }
        const HeaderStats stats = GatherHeaderStats(kRepairing, HostHeaderBlock(block.c_str()));
        ASSERT_EQ(stats.labelCount, 1U);
        EXPECT_EQ(stats.keptFull, extra > 0);
        if (extra == 0) {
            EXPECT_EQ(stats.keptLength, kKeptRunBytes) << "the room filled to its last byte";
        }
        EXPECT_TRUE(WholeEvidence(stats, 0) == whole);
    }
}
