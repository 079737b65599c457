// UTF-8 encoded words through the DLL as the mail client drives it, with TranslateUtf8
// on (its default) and switched off in the settings file: the header pass and the
// subject box.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/translate_host.h"

namespace {

constexpr char kOn[] = "";  // the default
constexpr char kOff[] = "TranslateUtf8=0\r\n";
constexpr char kPrivet[] = "\xCF\xF0\xE8\xE2\xE5\xF2";  // «Привет» in Windows-1251
constexpr char kPrivetMir[] = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
constexpr char kSigns[] = "— «ёлка» € №5 😀 中";
constexpr char kSignsB64[] = "4oCUIMKr0ZHQu9C60LDCuyDigqwg4oSWNSDwn5iAIOS4rQ==";
constexpr char kSigns1251[] =
    "\x97 \xAB\xB8\xEB\xEA\xE0\xBB \x88 \xB9"
    "5 ? ?";

// Every byte as "=XX": a Q word that a split can cut anywhere.
std::string QuotedEveryByte(const std::string& bytes) {
    std::string s;
    char hex[4];
    for (const unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "=%02X", c);
        s += hex;
    }
    return s;
}

struct FileRow {
    const char* why;
    std::string in;   // one header line, CR LF included
    std::string on;   // what TranslateUtf8=1 makes of it
    std::string off;  // and TranslateUtf8=0: the bytes as they are
};

const FileRow kFileRows[] = {
    {"Russian text in Q", "From: =?UTF-8?Q?=D0=98=D0=B2=D0=B0=D0=BD?= <ivan@example.ru>\r\n",
     "From: \xC8\xE2\xE0\xED <ivan@example.ru>\r\n", "From: Иван <ivan@example.ru>\r\n"},
    {"Russian text in B", "Subject: =?utf-8?B?0J/RgNC40LLQtdGC?=\r\n",
     std::string("Subject: ") + kPrivet + "\r\n", std::string("Subject: ") + "Привет" + "\r\n"},
    {"Windows-1251's signs, emoji and CJK",
     std::string("X-Signs: =?utf-8?B?") + kSignsB64 + "?=\r\n",
     std::string("X-Signs: ") + kSigns1251 + "\r\n", std::string("X-Signs: ") + kSigns + "\r\n"},
    {"malformed text", "X-Bad: =?utf-8?Q?a=80b=E2=80=C0=AF=ED=A0=80?=\r\n", "X-Bad: a?b??????\r\n",
     "X-Bad: a\x80"
     "b\xE2\x80\xC0\xAF\xED\xA0\x80\r\n"},
    {"< decoded and escaped", "X-Lt: <=?utf-8?Q?=3C=D0=9F?=>\r\n", "X-Lt: <&LT;\xCF>\r\n",
     "X-Lt: <&LT;\xD0\x9F>\r\n"},
    {"a character split between adjacent words", "X-Split: =?utf-8?Q?=D0?= =?utf-8?Q?=9F?=\r\n",
     "X-Split: \xCF\r\n", "X-Split: \xD0\x9F\r\n"},
    // Words folded over a line end are one text, the character whole.
    {"a character split over a folded line", "X-Folded: =?utf-8?Q?=D0?=\r\n =?utf-8?Q?=9F?=\r\n",
     "X-Folded: \xCF\r\n", "X-Folded: \xD0\x9F\r\n"},
};

}  // namespace

TEST(Utf8Files, HeaderLinesWithTheOptionOnAndOff) {
    for (const bool on : {true, false}) {
        Plugin p = StartPlugin("utf8-files", on ? kOn : kOff);
        ASSERT_NE(p.dll, nullptr);
        for (const FileRow& row : kFileRows) {
            SCOPED_TRACE(testing::Message() << row.why << (on ? ", on" : ", off"));
            const MessageFile in = WriteMessage("utf8.msg", row.in + "\r\nbody =?utf-8?Q?=D0=9F?=");
            const HostTranslation t = RunTranslator(p, kIncomingTranslator, in);
            EXPECT_EQ(t.result, Ok);
            EXPECT_EQ(t.output, (on ? row.on : row.off) + "\r\nbody =?utf-8?Q?=D0=9F?=");
            DeleteFileA(in.path.c_str());
        }
        UnloadPlugin(p);
    }
}

TEST(Utf8Files, KnownWhateverIgnoreCharSetSays) {
    const std::string message = "Subject: =?utf-8?B?0J/RgNC40LLQtdGC?=\r\n\r\nbody";
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Plugin p =
            StartPlugin("utf8-ignore", std::string("IgnoreCharSet=0\r\n") + (on ? kOn : kOff));
        ASSERT_NE(p.dll, nullptr);
        const MessageFile in = WriteMessage("utf8.msg", message);
        const HostTranslation t = RunTranslator(p, kIncomingTranslator, in);
        // Off, "utf-8" is an unlisted charset, refused: nothing changes.
        EXPECT_EQ(t.result, on ? Ok : NotTranslated);
        EXPECT_EQ(t.output, on ? std::string("Subject: ") + kPrivet + "\r\n\r\nbody" : message);
        DeleteFileA(in.path.c_str());
        UnloadPlugin(p);
    }
}

TEST(Utf8Files, TranslateHeadersOffLeavesTheBytes) {
    Plugin p = StartPlugin("utf8-noxlat", std::string("TranslateHeaders=0\r\n") + kOn);
    ASSERT_NE(p.dll, nullptr);
    const MessageFile in =
        WriteMessage("utf8.msg", "Subject: =?utf-8?Q?=D0?= =?utf-8?Q?=9F?=\r\n\r\n");
    const HostTranslation t = RunTranslator(p, kIncomingTranslator, in);
    EXPECT_EQ(t.result, Ok);
    EXPECT_EQ(t.output, "Subject: \xD0\x9F\r\n\r\n");
    DeleteFileA(in.path.c_str());
    UnloadPlugin(p);
}

namespace {

class Utf8SubjectBox : public ::testing::Test {
protected:
    void Start(const std::string& ini) {
        plugin_ = StartPlugin("utf8-box", ini);
        ASSERT_NE(plugin_.dll, nullptr);
        windows_ = BuildHostWindows(0);
    }
    void Stop() {
        DestroyHostWindows(windows_);
        UnloadPlugin(plugin_);
    }
    void TearDown() override {
        Stop();
        DeleteFileA(message_.path.c_str());
    }
    // Runs translator 1 on `file` and returns what the subject box shows.
    std::string Box(HeaderFields* headers, const std::string& file, ResultCode result,
                    const std::string& expectedFile) {
        SetWindowTextA(windows_.edit, "old subject");
        message_ = WriteMessage("utf8-box.msg", file);
        const HostTranslation t = RunTranslator(plugin_, kIncomingTranslator, message_, headers);
        EXPECT_EQ(t.result, result);
        EXPECT_EQ(t.output, expectedFile);
        return WindowText(windows_.edit);
    }
    Plugin plugin_;
    HostWindows windows_{};
    MessageFile message_{};
};

}  // namespace

TEST_F(Utf8SubjectBox, AGmailStyleFoldedSubjectReadsWhole) {
    // The subject comes from the raw headers, unfolded: the two words become adjacent
    // and a character cut between them is joined; the file's folded lines join too.
    struct Case {
        const char* why;
        std::string raw;
        std::string boxOn;
        std::string fileOn;
        std::string fileOff;
    } const cases[] = {
        {"folded between characters",
         "From: a\r\nSubject: =?UTF-8?B?0J/RgNC40LLQtdGCLCDQvNC4?=\r\n =?UTF-8?B?0YA=?=\r\nTo: "
         "b\r\n",
         std::string(kPrivetMir) + " ",
         std::string("From: a\r\nSubject: ") + kPrivetMir + "\r\nTo: b\r\n",
         "From: a\r\nSubject: Привет, мир\r\nTo: b\r\n"},
        {"folded inside a character",
         "From: a\r\nSubject: =?UTF-8?B?0J/RgNC40LLQtdGCLCDQvNC40Q==?=\r\n =?UTF-8?B?gA==?=\r\n"
         "To: b\r\n",
         std::string(kPrivetMir) + " ",
         std::string("From: a\r\nSubject: ") + kPrivetMir + "\r\nTo: b\r\n",
         "From: a\r\nSubject: Привет, мир\r\nTo: b\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string raw = c.raw;
        HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw.data()};
        Start(kOn);
        EXPECT_EQ(Box(&headers, c.raw + "\r\nbody", Ok, c.fileOn + "\r\nbody"), c.boxOn);
        Stop();
        // Off: the bytes as they are, the words still joined.
        Start(kOff);
        EXPECT_EQ(Box(&headers, c.raw + "\r\nbody", Ok, c.fileOff + "\r\nbody"), "Привет, мир ");
        Stop();
    }
}

TEST_F(Utf8SubjectBox, EverySplitOfATwoWordSubjectComesOutWhole) {
    const std::string text = "Привет, «мир» — 😀 №1";
    const std::string whole = std::string(kPrivet) +
                              ", \xAB\xEC\xE8\xF0\xBB \x97 ? \xB9"
                              "1";
    Start(kOn);
    for (std::size_t split = 1; split < text.size() && !HasFailure(); ++split) {
        SCOPED_TRACE(split);
        std::string subject = "=?utf-8?Q?" + QuotedEveryByte(text.substr(0, split)) +
                              "?= =?UTF-8?q?" + QuotedEveryByte(text.substr(split)) + "?=";
        HeaderFields headers{28, nullptr, nullptr, subject.data(), nullptr, nullptr, nullptr};
        EXPECT_EQ(Box(&headers, "From: a\r\n\r\n", NotTranslated, "From: a\r\n\r\n"), whole);
    }
}

TEST_F(Utf8SubjectBox, UnknownAndPlainSubjectsInAMessageDeclaringUtf8) {
    char raw[] = "From: a\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n";
    const std::string file = std::string(raw) + "X-Unknown: =?UNKNOWN?Q?=D0=9F?=\r\n\r\nbody";
    struct Case {
        const char* why;
        const char* ini;
        std::string subject;
        std::string box;
        std::string unknownLine;  // how the header pass decodes the UNKNOWN word
    } const cases[] = {
        {"plain subject", kOn, "Привет \xD0!", std::string(kPrivet) + " ?!", "\xCF"},
        // Off, UNKNOWN falls back to KOI8-R, as ever, its box drawing (0x9F, 0x80) best
        // fit while TranslateLatin is on.
        {"plain subject, off", kOff, "Привет \xD0!", "Привет \xD0!", "\xEF?"},
        // The plain subject follows the declared charset whatever TranslateHeaders says;
        // UNKNOWN words are then decoded untranslated.
        {"plain subject, TranslateHeaders off", "TranslateHeaders=0\r\n", "Привет", kPrivet,
         "\xD0\x9F"},
        {"UNKNOWN subject", kOn, "=?UNKNOWN?B?0J/RgNC40LLQtdGC?=", kPrivet, "\xCF"},
        {"UNKNOWN subject, off", kOff,
         "=?UNKNOWN?B?0J/RgNC40LLQtdGC?=", "\xEF?\xFF?\xEF?\xEF?\xEF?\xFF?", "\xEF?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string subject = c.subject;
        HeaderFields headers{28, nullptr, nullptr, subject.data(), nullptr, nullptr, raw};
        Start(c.ini);
        const std::string expectedFile =
            std::string(raw) + "X-Unknown: " + c.unknownLine + "\r\n\r\nbody";
        EXPECT_EQ(Box(&headers, file, Ok, expectedFile), c.box);
        Stop();
    }
}
