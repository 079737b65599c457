// Raw 8-bit header text, written without encoded words, through the incoming translator:
// the message's raw charset found once from all its raw text, the header lines and the
// subject box translated by it. The bytes are Python's codecs' (koi8_r, koi8_u, utf-8,
// cp1251, latin-1) of the texts named in the comments.
#include <string>

#include "tests/support/translate_files.h"
#include "translate/message_stream.h"

namespace {

// «Иван Петров» and «Встреча выпускников в субботу».
const std::string kIvanKoi = "\xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7";
const std::string kIvanUtf8 =
    "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2";
const std::string kIvan1251 = "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2";
const std::string kMeetingKoi =
    "\xF7\xD3\xD4\xD2\xC5\xDE\xC1 \xD7\xD9\xD0\xD5\xD3\xCB\xCE\xC9\xCB\xCF\xD7 \xD7 "
    "\xD3\xD5\xC2\xC2\xCF\xD4\xD5";
const std::string kMeetingUtf8 =
    "\xD0\x92\xD1\x81\xD1\x82\xD1\x80\xD0\xB5\xD1\x87\xD0\xB0 \xD0\xB2\xD1\x8B\xD0\xBF\xD1\x83"
    "\xD1\x81\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xBA\xD0\xBE\xD0\xB2 \xD0\xB2 \xD1\x81\xD1\x83\xD0\xB1"
    "\xD0\xB1\xD0\xBE\xD1\x82\xD1\x83";
const std::string kMeeting1251 =
    "\xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xE2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2 \xE2 "
    "\xF1\xF3\xE1\xE1\xEE\xF2\xF3";
// «Київ і Львів» in KOI8-U and in Windows-1251; «Grüße aus München» in Latin-1.
const std::string kKyivKoiU = "\xEB\xC9\xA7\xD7 \xA6 \xEC\xD8\xD7\xA6\xD7";
const std::string kKyiv1251 = "\xCA\xE8\xBF\xE2 \xB3 \xCB\xFC\xE2\xB3\xE2";
const std::string kGruesse =
    "Gr\xFC\xDF"
    "e aus M\xFCnchen";

struct Row {
    const char* why;
    std::string head;     // the header block, each line with its CR LF
    std::string outHead;  // the translated header block
    ResultCode result;
    std::string box;  // the subject box, from the host's raw header block
};

std::string Head(const std::string& from, const std::string& subject,
                 const std::string& contentType) {
    return "From: " + from + " <ivan@example.ru>\r\nSubject: " + subject + "\r\n" + contentType;
}

class RawHeadersTest : public MessageFileTest {
protected:
    // Runs the incoming translator on the message, the host giving its raw header block
    // (or none), and checks the file and the subject box.
    void Check(const Row& row, bool hostGivesRawHeaders = true,
               const std::string& body = "body \xF0\xD2\xC9\r\n") {
        SCOPED_TRACE(row.why);
        // The body stands for bytes the header pass leaves alone; its own pass is tested
        // in body_pass_test.cpp.
        SetOption(kTranslateBody, 0);
        Input(row.head + "\r\n" + body);
        ResetSubjectWindow();
        std::string raw = row.head;
        HeaderFields headers{28,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             hostGivesRawHeaders ? raw.c_str() : nullptr};
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), &headers);
        EXPECT_EQ(t.result, row.result);
        EXPECT_EQ(t.output, row.outHead + "\r\n" + body);
        if (hostGivesRawHeaders) {
            EXPECT_EQ(SubjectWindow().text, row.box);
        }
        ExpectInputUnchanged();
    }
};

const char kPlainKoi[] = "Content-Type: text/plain; charset=koi8-r\r\n";
const char kFoldedKoi[] = "Content-Type: text/plain;\r\n\tcharset=\"koi8-r\"\r\n";
const char kMultipart[] = "Content-Type: multipart/mixed; boundary=\"b\"\r\n";
const char k1251[] = "Content-Type: text/plain; charset=windows-1251\r\n";

}  // namespace

TEST_F(RawHeadersTest, TheRawCharsetOfEachKindOfMessage) {
    const Row rows[] = {
        {"raw KOI8-R, declared", Head(kIvanKoi, kMeetingKoi, kPlainKoi),
         Head(kIvan1251, kMeeting1251, kPlainKoi), Ok, kMeeting1251 + " "},
        {"raw KOI8-R, declared on the Content-Type's second line",
         Head(kIvanKoi, kMeetingKoi, kFoldedKoi), Head(kIvan1251, kMeeting1251, kFoldedKoi), Ok,
         kMeeting1251 + " "},
        {"raw KOI8-R in a multipart message: found by its letters",
         Head(kIvanKoi, kMeetingKoi, kMultipart), Head(kIvan1251, kMeeting1251, kMultipart), Ok,
         kMeeting1251 + " "},
        {"raw UTF-8, whatever is declared", Head(kIvanUtf8, kMeetingUtf8, kPlainKoi),
         Head(kIvan1251, kMeeting1251, kPlainKoi), Ok, kMeeting1251 + " "},
        {"raw KOI8-U: Ukrainian letters", Head(kIvanKoi, kKyivKoiU, kMultipart),
         Head(kIvan1251, kKyiv1251, kMultipart), Ok, kKyiv1251 + " "},
        {"raw Windows-1251 is left as it is", Head(kIvan1251, kMeeting1251, kMultipart),
         Head(kIvan1251, kMeeting1251, kMultipart), NotTranslated, kMeeting1251 + " "},
        {"a declared windows-1251 leaves Windows-1251 as it is",
         Head(kIvan1251, kMeeting1251, k1251), Head(kIvan1251, kMeeting1251, k1251), NotTranslated,
         kMeeting1251 + " "},
        {"a declared windows-1251 over KOI8-R bytes: the bytes decide",
         Head(kIvanKoi, kMeetingKoi, k1251), Head(kIvan1251, kMeeting1251, k1251), Ok,
         kMeeting1251 + " "},
        {"Latin-1 is left as it is", Head("Hans", kGruesse, kMultipart),
         Head("Hans", kGruesse, kMultipart), NotTranslated, kGruesse + " "},
        {"a declared us-ascii says nothing of 8-bit text: found by its letters",
         Head(kIvanKoi, kMeetingKoi, "Content-Type: text/plain; charset=us-ascii\r\n"),
         Head(kIvan1251, kMeeting1251, "Content-Type: text/plain; charset=us-ascii\r\n"), Ok,
         kMeeting1251 + " "},
        {"raw text beside encoded words",
         Head(kIvanKoi + " =?koi8-r?B?8tXT?=", kMeetingKoi, kMultipart),
         Head(kIvan1251 + " \xD0\xF3\xF1", kMeeting1251, kMultipart), Ok, kMeeting1251 + " "},
        // The one changed line holds a word that does not decode: the raw text alone
        // makes the translation.
        {"raw text beside a word that does not decode",
         Head(kIvanKoi + " =?koi8-r?X?abc?=", "Hello", kPlainKoi),
         Head(kIvan1251 + " =?koi8-r?X?abc?=", "Hello", kPlainKoi), Ok, "Hello "},
    };
    for (const Row& row : rows) {
        Check(row);
    }
}

TEST_F(RawHeadersTest, WithoutTheHostsRawHeadersTheFilesHeaderLinesCount) {
    Check({"raw KOI8-R from the file", Head(kIvanKoi, kMeetingKoi, kMultipart),
           Head(kIvan1251, kMeeting1251, kMultipart), Ok, ""},
          false);
    // Only the header lines: a long body in Windows-1251 after the CR LF empty line,
    // which would outweigh them, is not read.
    std::string body;
    for (int i = 0; i < 20; ++i) {
        body += kMeeting1251 + "\r\n";
    }
    Check({"a Windows-1251 body after CR LF lines", Head(kIvanKoi, kMeetingKoi, kMultipart),
           Head(kIvan1251, kMeeting1251, kMultipart), Ok, ""},
          false, body);
    // A header block longer than the pass's input block is read to its end first: the
    // raw text past the first MiB still counts, and every line is still translated.
    std::string padding;
    while (padding.size() < 1200 * 1024) {
        padding += "X-Padding: " + std::string(60, 'a') + "\r\n";
    }
    Check(
        {"raw KOI8-R after a long header block", padding + Head(kIvanKoi, kMeetingKoi, kMultipart),
         padding + Head(kIvan1251, kMeeting1251, kMultipart), Ok, ""},
        false);
}

TEST_F(RawHeadersTest, TheHostsSubjectCountsOnceBesideItsRawHeaders) {
    // «Re: ООО» in Windows-1251: read twice (the host's Subject and its line in the raw
    // header block) the two letters would tip the scales to KOI8-R («ннн»).
    const std::string head =
        "From: a <a@b.example>\r\nSubject: Re: \xCE\xCE\xCE\r\n" + std::string(kMultipart);
    Input(head + "\r\nbody\r\n");
    std::string raw = head;
    std::string subject = "Re: \xCE\xCE\xCE";
    HeaderFields headers{28, nullptr, nullptr, subject.c_str(), nullptr, nullptr, raw.c_str()};
    const Translation t =
        Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), &headers);
    EXPECT_EQ(t.result, NotTranslated);
    EXPECT_EQ(SubjectWindow().text, subject);
}

TEST_F(RawHeadersTest, SwitchedOffTheBytesStay) {
    const Row off{"", Head(kIvanKoi, kMeetingKoi, kPlainKoi),
                  Head(kIvanKoi, kMeetingKoi, kPlainKoi), NotTranslated, kMeeting1251 + " "};
    SetOption(kTranslateRawHeaders, 0);
    Row row = off;
    row.why = "TranslateRawHeaders off: the subject box by the declared charset, as before";
    Check(row);
    // The plain subject still gets the second opinion on the declared charset: Windows-1251
    // bytes under a koi8-r label read as they are, KOI8-U keeps its Ukrainian letters.
    Check({"TranslateRawHeaders off: a Windows-1251 subject declared koi8-r",
           Head(kIvan1251, kMeeting1251, kPlainKoi), Head(kIvan1251, kMeeting1251, kPlainKoi),
           NotTranslated, kMeeting1251 + " "});
    Check({"TranslateRawHeaders off: a KOI8-U subject declared koi8-r",
           Head(kIvanKoi, kKyivKoiU, kPlainKoi), Head(kIvanKoi, kKyivKoiU, kPlainKoi),
           NotTranslated, kKyiv1251 + " "});
    SetOption(kTranslateRawHeaders, 1);
    SetOption(kTranslateHeaders, 0);
    row.why = "TranslateHeaders off";
    Check(row);
    // RepairCharsetLabels=0 takes the declared charset at its word, as before.
    SetOption(kRepairCharsetLabels, 0);
    Check({"RepairCharsetLabels off: a declared windows-1251 leaves it",
           Head(kIvanKoi, kMeetingKoi, k1251), Head(kIvanKoi, kMeetingKoi, k1251), NotTranslated,
           kMeetingKoi + " "});
    SetOption(kRepairCharsetLabels, 1);
    // TranslateUtf8=0 keeps UTF-8 as the bytes it was sent in, raw text too.
    SetOption(kTranslateHeaders, 1);
    SetOption(kTranslateUtf8, 0);
    Check({"TranslateUtf8 off: raw UTF-8 stays", Head(kIvanUtf8, kMeetingUtf8, kMultipart),
           Head(kIvanUtf8, kMeetingUtf8, kMultipart), NotTranslated, kMeetingUtf8 + " "});
}

namespace {

// Padding header lines of `length` bytes in all, CR LF included.
std::string PaddingOf(std::size_t length) {
    std::string padding;
    while (padding.size() + 200 < length) {
        padding += "X-Padding: " + std::string(98, 'a') + "\r\n";
    }
    const std::size_t rest = length - padding.size();
    return padding + "X-Padding: " + std::string(rest - 13, 'b') + "\r\n";
}

}  // namespace

TEST_F(RawHeadersTest, TheInputBlockEdge) {
    // The pre-read reads the header block through the pass's 1 MiB input block: a block
    // that ends before the block's end is read once; a longer one is read on to its end,
    // raw text past the first MiB counting, and the file read again from its start. Raw
    // KOI8-R at the end of the block, just before, across and after the edge, the header
    // block ending at an empty line or at the end of the file.
    constexpr std::size_t kBlock = kStreamBlockSize;
    const std::string raw = Head(kIvanKoi, kMeetingKoi, kMultipart);
    const std::string translated = Head(kIvan1251, kMeeting1251, kMultipart);
    const std::string body = "\r\nbody \xF0\xD2\xC9\r\n";
    const struct {
        const char* why;
        std::size_t head;  // bytes of the header block, its last line end included
        bool emptyLine;
        bool lastLineEnd = true;  // the last header line has its line end
    } rows[] = {
        {"the empty line ends the block", kBlock - 2, true},
        {"the block ends between the empty line's CR and LF", kBlock - 1, true},
        {"the empty line starts the next block", kBlock, true},
        {"the empty line well past the edge", kBlock + 100, true},
        {"no empty line, the file one byte short of a block", kBlock - 1, false},
        {"no empty line, the file a block long", kBlock, false},
        {"no empty line, the file a byte past a block", kBlock + 1, false},
        {"no empty line, the last line without its line end", kBlock + 200, false, false},
    };
    for (const auto& row : rows) {
        const std::string padding = PaddingOf(row.head - raw.size());
        std::string head = padding + raw;
        std::string out = padding + translated;
        ASSERT_EQ(head.size(), row.head);
        if (!row.lastLineEnd) {
            head.resize(head.size() - 2);
            out.resize(out.size() - 2);
        }
        for (const bool host : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.why << (host ? ", the host's block" : ""));
            Input(row.emptyLine ? head + body : head);
            std::string block = head;
            HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, block.c_str()};
            const Translation t = Translate(kIncomingTranslator, kContextIncoming, input_,
                                            Path("out.msg"), host ? &headers : nullptr);
            EXPECT_EQ(t.result, Ok);
            EXPECT_EQ(t.output.size(), out.size() + (row.emptyLine ? body.size() : 0));
            EXPECT_TRUE(t.output == (row.emptyLine ? out + body : out)) << "the output differs";
            ExpectInputUnchanged();
        }
    }
    // A header line longer than the block is weighed in pieces the block's size.
    const std::string longLine = "X-Long: " + std::string(kBlock + kBlock / 2, 'c') + "\r\n";
    Input(longLine + raw + body);
    const Translation t = Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"));
    EXPECT_EQ(t.result, Ok);
    EXPECT_TRUE(t.output == longLine + translated + body) << "a line longer than the block";
}
