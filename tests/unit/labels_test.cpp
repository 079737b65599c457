// Charset labels repaired (RepairCharsetLabels): the names mailers write, KOI8-U inside
// KOI8-R, and the second opinion the bytes give on every label. The bytes are Python's
// codecs' of the texts named in the comments.
#include <gtest/gtest.h>

#include <string>

#include "decode/charsets.h"
#include "decode/message.h"
#include "tests/unit/scan_helpers.h"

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
    EXPECT_EQ(DeclaredCharset(headers, true, true).status, DeclaredStatus::UnknownValue);
    EXPECT_EQ(DeclaredCharset("Content-Type: text/plain; charset=koi8\r\n", true, true).charset,
              &kKoi8r);
    EXPECT_EQ(DeclaredCharset("Content-Type: text/plain; charset=koi8\r\n", true, false).status,
              DeclaredStatus::UnknownValue);
    EXPECT_EQ(DeclaredCharset("Content-Type: text/plain; charset=utf8", false, true).status,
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
    // «Иван» alone under a wrong label is too short to tell; with the subject of the
    // same label in the same message it is read as the subject is.
    const std::string ivan = Word("koi8-r", "yOLg7Q==");  // «Иван» in Windows-1251
    EXPECT_NE(SubjectOf(ivan), "Subject: \xC8\xE2\xE0\xED\n");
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
