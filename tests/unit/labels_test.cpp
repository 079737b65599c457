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
        {"us-ascii with a suffix keeps its CP866 reading", "=?us-ascii*en?Q?=90=E3=E1?=",
         kRus1251, "\x90\xE3\xE1"},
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
    EXPECT_EQ(ScanText("=?UNKNOWN?Q?=90=F3=F1?=", kHeaderLineMode, kRepairing, mac).out,
              kRus1251);
}
