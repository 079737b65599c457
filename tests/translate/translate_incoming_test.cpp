// Translator 1 on whole message files: message in, expected bytes, result.
#include "tests/support/translate_files.h"

namespace {

// KOI8-R «Рус» and «Рес» as Base64, and the same words in Windows-1251.
constexpr char kRusB64[] = "=?koi8-r?B?8tXT?=";
// The Base64 text 8tXT is the bytes F2 D5 D3, KOI8-R for the three letters, and the translator
// turns them into D0 F3 F1.
constexpr char kRus1251[] = "\xD0\xF3\xF1";

// One whole message with the file and the result expected from it. The texts are std::string
// because some rows hold NUL bytes, which a C string would cut off.
struct Row {
    const char* why;
    bool combine;
    std::string in;
    std::string out;
    ResultCode result;
};

class IncomingTest : public MessageFileTest {
protected:
    // Writes the message, translates it and compares the complete output byte for byte, on
    // NotTranslated too, because the output file is written in that case as well. Without headers
    // no subject is offered to the subject box. A caller that looks at the box has to reset it
    // first, since this does not.
    void Check(const Row& row, HeaderFields* headers = nullptr) {
        SCOPED_TRACE(row.why);
        // Set on each call, so no row inherits the setting of the one before. Other options stay
        // as the test set them.
        SetOption(kCombineMultiLines, row.combine ? 1 : 0);
        Input(row.in);
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), headers);
        EXPECT_EQ(t.result, row.result);
        EXPECT_EQ(t.output, row.out);
        // NotTranslated is an ordinary outcome and comes without a message, just as Ok does.
        EXPECT_EQ(t.message, nullptr);
        ExpectInputUnchanged();
    }
};

// Padding of an exact length without anything that could be taken for an encoded word or a fold.
std::string Xs(std::size_t n) {
    return std::string(n, 'x');
}

// The result depends on whether a word was decoded, not on whether bytes changed: joining turns
// "a\r\n\tb" into "a b" and still gives NotTranslated. Escaping applies to decoded text alone, so
// in "<=?koi8-r?B?PA==?=>" the outer brackets stay and the decoded one becomes "&LT;".
TEST_F(IncomingTest, MainPaths) {
    const std::string subject = std::string("Subject: ") + kRusB64 + "\r\n";
    const std::string decoded = std::string("Subject: ") + kRus1251 + "\r\n";
    const std::string plain = "From: a@b\r\nTo: c@d\r\nSubject: hello\r\n\r\nbody\r\n";
    const Row rows[] = {
        {"no encoded words: identical, nothing translated", false, plain, plain, NotTranslated},
        {"no encoded words, joining on: still nothing translated", true,
         "Subject: a\r\n\tb\r\n\r\nbody", "Subject: a b\r\n\r\nbody", NotTranslated},
        {"the subject decoded, the body left alone", false,
         "From: a\r\n" + subject + "\r\nbody " + kRusB64 + "\r\n",
         "From: a\r\n" + decoded + "\r\nbody " + kRusB64 + "\r\n", Ok},
        {"only a decoded < is escaped", false, "Subject: <=?koi8-r?B?PA==?=>\r\n\r\n",
         "Subject: <&LT;>\r\n\r\n", Ok},
        {"two words on one line, text between kept", false,
         std::string("Subject: ") + kRusB64 + " and =?koi8-r?Q?=F2=C5=D3?=\r\n\r\n",
         std::string("Subject: ") + kRus1251 + " and \xD0\xE5\xF1\r\n\r\n", Ok},
        {"a file without an empty line is all headers", false, subject + "To: b", decoded + "To: b",
         Ok},
        {"the empty line may end the file", false, subject + "\r\n", decoded + "\r\n", Ok},
        {"an unclosed Q word at the line end fails as written", false,
         "Subject: =?koi8-r?Q?=F2=D5\r\n\r\nb", "Subject: =?koi8-r?Q?=F2=D5\r\n\r\nb",
         NotTranslated},
    };
    for (const Row& row : rows) {
        Check(row);
    }
}

// A join replaces the line end and the whole continuation prefix with a single space, so
// "a\r\n<br>&NBSP; \t b" becomes "a b". It needs a line before it and stops at the empty line, so
// neither the first line nor the body is ever joined.
TEST_F(IncomingTest, JoiningFoldedLines) {
    // Begins with a space of its own, which is ordinary text and is kept in front of the decoded
    // word.
    const std::string word = std::string(" ") + kRusB64;
    const Row rows[] = {
        {"TAB continuation", true, "Subject: a\r\n\tb" + word + "\r\n\r\n",
         std::string("Subject: a b ") + kRus1251 + "\r\n\r\n", Ok},
        {"&nbsp;&nbsp; continuation", true, "Subject: a\r\n&nbsp;&nbsp;b" + word + "\r\n\r\n",
         std::string("Subject: a b ") + kRus1251 + "\r\n\r\n", Ok},
        {"<BR>&nbsp; and spaces, any case", true,
         "Subject: a\r\n<br>&NBSP; \t b" + word + "\r\n\r\n",
         std::string("Subject: a b ") + kRus1251 + "\r\n\r\n", Ok},
        {"three lines become one", true, "Subject: a" + word + "\r\n b\r\n c\r\n\r\nbody",
         std::string("Subject: a ") + kRus1251 + " b c\r\n\r\nbody", Ok},
        {"the first line is never joined", true, " Subject:" + word + "\r\n\r\n",
         std::string(" Subject: ") + kRus1251 + "\r\n\r\n", Ok},
        {"joining off keeps the fold", false, "Subject: a\r\n\tb" + word + "\r\n\r\n",
         std::string("Subject: a\r\n\tb ") + kRus1251 + "\r\n\r\n", Ok},
        {"a body line that starts with a space is not joined", true,
         "Subject:" + word + "\r\n\r\n body\r\n",
         std::string("Subject: ") + kRus1251 + "\r\n\r\n body\r\n", Ok},
    };
    for (const Row& row : rows) {
        Check(row);
    }
}

// A fold vanishes without leaving a space when a closed, decodable word stands on each side of it
// and nothing but blanks lies between them. If either word is unclosed or fails to decode, or if
// plain text comes between, the fold is treated like any other.
TEST_F(IncomingTest, WordsFoldedAcrossLinesAreOneText) {
    // KOI8-R «встре» and «че», a word a mailer split over a fold (RFC 2047, 6.2).
    const std::string first = "=?koi8-r?B?19PU0sU=?=";
    const std::string second = "=?koi8-r?B?3sU=?=";
    // The seven letters without a gap, which is what the two words give once the fold between them
    // is gone.
    const std::string joined = "Subject: \xE2\xF1\xF2\xF0\xE5\xF7\xE5\r\n\r\n";
    // The two halves on their own, for the rows in which something remains between them.
    const std::string vstre = "\xE2\xF1\xF2\xF0\xE5";
    const std::string che = "\xF7\xE5";
    // The fold between two words goes away under both settings, so those rows expect the same
    // bytes twice. The setting matters only for a fold that stays.
    for (const bool combine : {false, true}) {
        // What is left of a fold that does not vanish: one space when lines are joined, otherwise
        // the original line end and indentation. The row with a TAB spells out its own version.
        const std::string keptFold = combine ? " " : "\r\n ";
        const Row rows[] = {
            {"a space fold", combine, "Subject: " + first + "\r\n " + second + "\r\n\r\n", joined,
             Ok},
            {"a TAB fold, blanks after the first word", combine,
             "Subject: " + first + " \t\r\n\t  " + second + "\r\n\r\n", joined, Ok},
            {"three lines", combine,
             "Subject: =?koi8-r?B?19M=?=\r\n =?koi8-r?B?1NLF?=\r\n " + second + "\r\n\r\n", joined,
             Ok},
            {"the second word does not decode: the fold stays", combine,
             "Subject: " + first + "\r\n =?koi8-r?X?abc?=\r\n\r\n",
             "Subject: " + vstre + keptFold + "=?koi8-r?X?abc?=\r\n\r\n", Ok},
            {"the first word does not decode: the fold stays", combine,
             "Subject: =?koi8-r?X?abc?=\r\n " + second + "\r\n\r\n",
             "Subject: =?koi8-r?X?abc?=" + keptFold + che + "\r\n\r\n", Ok},
            {"plain text before the fold", combine,
             "Subject: " + first + " x\r\n " + second + "\r\n\r\n",
             "Subject: " + vstre + " x" + keptFold + che + "\r\n\r\n", Ok},
            {"plain text after the fold", combine,
             "Subject: " + first + "\r\n x " + second + "\r\n\r\n",
             "Subject: " + vstre + keptFold + "x " + che + "\r\n\r\n", Ok},
            {"an unclosed word before the fold", combine,
             "Subject: =?koi8-r?B?19PU0sU\r\n " + second + "\r\n\r\n",
             "Subject: " + vstre + keptFold + che + "\r\n\r\n", Ok},
            // Only a closed word continues the text: the fold before an unclosed one stays.
            {"an unclosed B word after the fold", combine,
             "Subject: " + first + "\r\n =?koi8-r?B?3sU\r\n\r\n",
             "Subject: " + vstre + keptFold + che + "\r\n\r\n", Ok},
            {"an unclosed B word after the fold, a header after it", combine,
             "Subject: " + first + "\r\n\t=?koi8-r?B?3sU\r\nTo: b\r\n\r\n",
             "Subject: " + vstre + (combine ? " " : "\r\n\t") + che + "\r\nTo: b\r\n\r\n", Ok},
            {"an unclosed Q word after the fold is not decoded", combine,
             "Subject: " + first + "\r\n =?koi8-r?Q?=DE=C5\r\n\r\n",
             "Subject: " + vstre + keptFold + "=?koi8-r?Q?=DE=C5\r\n\r\n", Ok},
            {"not a continuation: the next header", combine,
             "Subject: " + first + "\r\nX-Next: " + second + "\r\n\r\n",
             "Subject: " + vstre + "\r\nX-Next: " + che + "\r\n\r\n", Ok},
            {"not a continuation: a word at the start of the next line", combine,
             "Subject: " + first + "\r\n" + second + "\r\n\r\n",
             "Subject: " + vstre + "\r\n" + che + "\r\n\r\n", Ok},
            {"the body is never joined", combine, "Subject: " + first + "\r\n\r\n " + second,
             "Subject: " + vstre + "\r\n\r\n " + second, Ok},
        };
        for (const Row& row : rows) {
            Check(row);
        }
    }
    // With CombineMultiLines, an HTML continuation prefix is a fold like a space.
    Check({"&nbsp; before the second word", true,
           "Subject: " + first + "\r\n&nbsp;" + second + "\r\n\r\n", joined, Ok});
    // Without the option a line starting with "&" is a line of its own. Both words are still
    // decoded, but separately, and the prefix stays as it was written.
    Check({"&nbsp; without CombineMultiLines is text", false,
           "Subject: " + first + "\r\n&nbsp;" + second + "\r\n\r\n",
           "Subject: " + vstre + "\r\n&nbsp;" + che + "\r\n\r\n", Ok});
}

// The first word ends in D1 and the second is the single byte 80. Converted one at a time, neither
// is a complete character, so the bytes of both words have to be collected before the conversion
// to Windows-1251 gives F0.
TEST_F(IncomingTest, AUtf8CharacterSplitOverAFoldComesOutWhole) {
    // «Привет, ми» and «р»: the «р» (D1 80) split between the words, as a mailer did.
    const std::string in =
        "Subject: =?UTF-8?B?0J/RgNC40LLQtdGCLCDQvNC40Q==?=\r\n =?UTF-8?B?gA==?=\r\n\r\n";
    const std::string whole = "Subject: \xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n\r\n";
    for (const bool combine : {false, true}) {
        // Check sets only CombineMultiLines, so this option has to be switched on here.
        SetOption(kTranslateUtf8, 1);
        Check({"converted together", combine, in, whole, Ok});
        // A KOI8-R word after the UTF-8 one: each converted on its own, still one text.
        Check({"then a KOI8-R word", combine,
               "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\r\n\t=?koi8-r?B?8tXT?=\r\n\r\n",
               "Subject: \xCF\xF0\xE8\xE2\xE5\xF2\xD0\xF3\xF1\r\n\r\n", Ok});
        // The line after the run is no fold: the run is converted where it stands.
        Check({"no fold after the run", combine,
               "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=  \r\nTo: a\r\n\r\n",
               "Subject: \xCF\xF0\xE8\xE2\xE5\xF2  \r\nTo: a\r\n\r\n", Ok});
        // Decoded UTF-8 that waits for a possible continuation must be written out when the empty
        // line comes instead. The blank after the word belongs to the line and is kept, since no
        // fold follows to absorb it.
        Check({"the last header line", combine, "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?= \r\n\r\n",
               "Subject: \xCF\xF0\xE8\xE2\xE5\xF2 \r\n\r\n", Ok});
        // Here the file ends while the text is still waiting, with no further line to trigger the
        // writing.
        Check({"the end of the file", combine, "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\r\n",
               "Subject: \xCF\xF0\xE8\xE2\xE5\xF2\r\n", Ok});
        // The fold's line is the file's last and has no line end: the run before it stays.
        Check({"a fold onto a last line without its line end", combine,
               "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\r\n\t=?koi8-r?B?8tXT?=",
               "Subject: \xCF\xF0\xE8\xE2\xE5\xF2\xD0\xF3\xF1", Ok});
    }
}

// Each piece is decoded by itself, so a word lying across the edge is not put together again. An
// unclosed B word at the end of a piece is decoded as far as it goes, and the remaining "8tXT?="
// is then plain text.
TEST_F(IncomingTest, LinesLongerThanOnePiece) {
    // "Subject: " is 9 characters; the padding ends the first piece where each row needs.
    const std::string wordHead = "Subject: " + Xs(1023 - 9 - 15);  // 15: "=?koi8-r?B?8tXT"
    // 9 + 1009 + 5 = 1023, so the first piece ends right after "=?koi". Neither half is a word,
    // both are written as they are, and the line comes out whole.
    const std::string nameHead = "Subject: " + Xs(1023 - 9 - 5);   // 5: "=?koi"
    const Row rows[] = {
        {"a split inside the encoded text decodes the first part", false,
         wordHead + "=?koi8-r?B?8tXT8tXT?=\r\n\r\n", wordHead + kRus1251 + "8tXT?=\r\n\r\n", Ok},
        {"a split inside the charset name leaves both halves", false,
         nameHead + "=?koi8-r?B?8tXT?=\r\n\r\n", nameHead + "=?koi8-r?B?8tXT?=\r\n\r\n",
         NotTranslated},
    };
    for (const Row& row : rows) {
        Check(row);
    }
}

// Where a piece begins is not always where a line begins. The checks for the empty line and for a
// continuation may apply only to a piece that starts a line.
TEST_F(IncomingTest, TheRestOfALongLineIsNeitherTheEmptyLineNorAContinuation) {
    // "X-Long: " is 8 characters, so with the padding the line has 1023, and its CR LF arrives as
    // a piece of its own. That piece looks just like the empty line; taken for it, the Subject
    // line below would count as body and stay encoded.
    const std::string full = "X-Long: " + Xs(1023 - 8);  // exactly one full piece
    const std::string subject = std::string("Subject: ") + kRusB64 + "\r\n";
    const std::string decoded = std::string("Subject: ") + kRus1251 + "\r\n";
    const Row rows[] = {
        {"its own line feed does not end the headers", false,
         full + "\r\n" + subject + "\r\nbody\r\n", full + "\r\n" + decoded + "\r\nbody\r\n", Ok},
        {"two full pieces, then the line feed", false,
         full + Xs(1023) + "\r\n" + subject + "\r\nbody",
         full + Xs(1023) + "\r\n" + decoded + "\r\nbody", Ok},
        {"a rest that starts with a space is not joined", true, subject + full + " tail\r\n\r\n",
         decoded + full + " tail\r\n\r\n", Ok},
        {"a rest that starts with a TAB is not joined", true, full + "\tt " + kRusB64 + "\r\n\r\n",
         full + "\tt " + kRus1251 + "\r\n\r\n", Ok},
    };
    // In the rows with joining on, the rest begins with a space or a TAB directly after a full
    // piece. Taking it for a continuation would change the text in the middle of a line, and the
    // TAB would be lost.
    for (const Row& row : rows) {
        Check(row);
    }
}

TEST_F(IncomingTest, BothTranslatorsOnEachSideOfThePieceEdges) {
    // A line is read in pieces of at most 1023 characters: 1022 and a CR LF fill one piece
    // with its line end, 1023 leave the line feed to a piece of its own, which is neither
    // the empty line nor the start of a line; so twice over at 2046 and 2047.
    const std::string subject = std::string("Subject: ") + kRusB64 + "\r\n";
    const std::string decoded = std::string("Subject: ") + kRus1251 + "\r\n";
    // The line the outgoing translator adds as the last header, directly before the empty line. If
    // it mistook the lone line end of a long line for the empty line, the stamp would land in the
    // middle of the headers.
    const std::string stamp = "X-Larkspindle-Plugin-Info: v2.03.00\r\n";
    // Lengths without the line end, below, at and above one piece of 1023 and two pieces of 2046.
    for (const std::size_t length : {1022, 1023, 1024, 2045, 2046, 2047}) {
        // The 8 characters of "X-Long: " count toward the length.
        const std::string line = "X-Long: " + Xs(length - 8);
        const struct {
            const char* why;
            bool combine;
            std::string head;      // the header block, without the empty line
            std::string incoming;  // what the incoming translator makes of it
        } rows[] = {
            {"a header line after the long one", false, line + "\r\n" + subject,
             line + "\r\n" + decoded},
            {"the long line the last before the empty line", false, subject + line + "\r\n",
             decoded + line + "\r\n"},
            {"a continuation after the long line, joined", true,
             subject + line + "\r\n continued " + kRusB64 + "\r\n",
             decoded + line + " continued " + kRus1251 + "\r\n"},
            {"a continuation after the long line, kept", false,
             subject + line + "\r\n continued\r\n", decoded + line + "\r\n continued\r\n"},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << length << " characters, " << row.why);
            // This test runs two translators on each message and so does not use Check; it has to
            // set the option itself.
            SetOption(kCombineMultiLines, row.combine ? 1 : 0);
            // Starts with the empty line that ends the headers and holds a second one further
            // down, which must have no effect.
            const std::string body = "\r\nBody\r\n\r\nmore\r\n";
            Input(row.head + body);
            // Both translators read the same input file but write to separate outputs, so neither
            // can pass on what the other left behind.
            const Translation in =
                Translate(kIncomingTranslator, kContextIncoming, input_, Path("in.out"));
            EXPECT_EQ(in.result, Ok);
            // Compared as a condition, so a failure prints the short note and not two texts of up
            // to several thousand characters.
            EXPECT_TRUE(in.output == row.incoming + body) << "the incoming translator";
            const Translation out =
                Translate(kOutgoingTranslator, kContextOutgoing, input_, Path("out.out"));
            EXPECT_EQ(out.result, Ok);
            // The outgoing translator decodes and joins nothing: the header block comes back as it
            // went in, with the stamp behind it. Adding the stamp is enough for Ok.
            EXPECT_TRUE(out.output == row.head + stamp + body) << "the outgoing stamp";
            ExpectInputUnchanged();
        }
    }
}

// The body comes through byte for byte, including Ctrl-Z, bare line feeds and lone CRs. Header
// lines are looser: a bare line feed there is written as CR LF even where nothing is decoded, so
// "From: a\n" becomes "From: a\r\n".
TEST_F(IncomingTest, EveryByteIsKept) {
    const std::string subject = std::string("Subject: ") + kRusB64 + "\r\n";
    const std::string decoded = std::string("Subject: ") + kRus1251 + "\r\n";
    // The length 9 counts the NUL. Without it the string would end at the "a" and the row would
    // test an ordinary line. The encoded word after the NUL is expected to stay encoded, because
    // such a line is passed through whole.
    const std::string nulLine = std::string("X-Nul: a\0", 9) + kRusB64 + "\r\n";
    const Row rows[] = {
        // The empty line's terminator stands on the body's first byte, which must come back.
        {"bare LF line ends: header lines written with CR LF, the body as it was", false,
         "From: a\n" + subject.substr(0, subject.size() - 2) + "\n\nBody\nend\n",
         "From: a\r\n" + decoded + "\r\nBody\nend\n", Ok},
        {"bare LF line ends, joining on", true,
         "Subject: a\n\t" + std::string(kRusB64) + "\n\n\xF2ody",
         std::string("Subject: a ") + kRus1251 + "\r\n\r\n\xF2ody", Ok},
        {"Ctrl-Z, bare LF and lone CR in the body", false,
         subject + "\r\nbody\x1a more\nend\rx\r\n\x1a",
         decoded + "\r\nbody\x1a more\nend\rx\r\n\x1a", Ok},
        {"a header line holding a NUL is written unchanged", false, nulLine + subject + "\r\nbody",
         nulLine + decoded + "\r\nbody", Ok},
        {"a NUL line is not joined either", true, subject + " " + nulLine + "\r\n",
         decoded + " " + nulLine + "\r\n", Ok},
        {"a decoded NUL does not cut the line short", false,
         "X-A: =?koi8-r?Q?a=00b?= tail\r\n\r\nbody", "X-A: a b tail\r\n\r\nbody", Ok},
        {"an unclosed B word before the empty line keeps the line end", false,
         "Subject: =?koi8-r?B?8tXT\r\n\r\nbody",
         std::string("Subject: ") + kRus1251 + "\r\n\r\nbody", Ok},
        {"an unclosed B word does not glue the next header on", false,
         "Subject: =?koi8-r?B?8tXT\r\nTo: b\r\n\r\nbody",
         std::string("Subject: ") + kRus1251 + "\r\nTo: b\r\n\r\nbody", Ok},
    };
    // A NUL that is in the file and one that comes out of decoding are treated differently. The
    // first keeps its line untouched, while "a=00b" in a Q word becomes "a b" and the text after
    // the word is still written.
    for (const Row& row : rows) {
        Check(row);
    }
}

TEST_F(IncomingTest, DecodedLineBreaksAndNulsBecomeSpaces) {
    // A word that decodes to a CR, an LF or a NUL must not end the header line early, nor
    // start a new one: a decoded "\nBcc: ..." written as it is would add a Bcc header.
    // Each becomes a space, in the file and in the subject box.
    const struct {
        const char* why;
        const char* word;
        // One space per byte replaced, so a decoded CR LF leaves two. With UTF-8, D0 A0 0D 0A D1
        // 83 D1 81 becomes D0, two spaces, F3 F1.
        const char* decoded;
    } rows[] = {
        {"B, a line feed",
         "=?us-ascii?B?aGkKQmNjOiBldmlsQGV4YW1wbGUub3Jn?=", "hi Bcc: evil@example.org"},
        {"B, a CR", "=?us-ascii?B?aGkNQmNjOiB4?=", "hi Bcc: x"},
        {"B, a NUL", "=?us-ascii?B?aGkAQmNjOiB4?=", "hi Bcc: x"},
        {"B, CR LF", "=?us-ascii?B?aGkNCkJjYzogeA==?=", "hi  Bcc: x"},
        {"B, a line feed last", "=?us-ascii?B?aGkK?=", "hi "},
        {"Q, a line feed", "=?us-ascii?Q?hi=0ABcc:_evil@example.org?=", "hi Bcc: evil@example.org"},
        {"Q, a CR", "=?us-ascii?Q?hi=0DBcc:_x?=", "hi Bcc: x"},
        {"Q, a NUL", "=?us-ascii?Q?hi=00Bcc:_x?=", "hi Bcc: x"},
        {"Q, CR LF", "=?us-ascii?Q?hi=0D=0ABcc:_x?=", "hi  Bcc: x"},
        {"Q, KOI8-R text around a line feed", "=?koi8-r?Q?=F2=0A=D5=D3?=", "\xD0 \xF3\xF1"},
        {"B, UTF-8 text around a line feed", "=?utf-8?B?0KAK0YPRgQ==?=", "\xD0 \xF3\xF1"},
        {"B, UTF-8 text around CR LF", "=?utf-8?B?0KANCtGD0YE=?=", "\xD0  \xF3\xF1"},
    };
    for (const auto& row : rows) {
        const std::string word = row.word;
        const std::string decoded = row.decoded;
        // The word stands in two headers, since the replacement is not special to the Subject
        // line.
        const std::string in =
            "From: " + word + " <a@example.org>\r\nSubject: Re: " + word + "\r\n\r\nbody\r\n";
        const std::string out =
            "From: " + decoded + " <a@example.org>\r\nSubject: Re: " + decoded + "\r\n\r\nbody\r\n";
        // The header block up to and including the line end of the Subject line, without the empty
        // line.
        std::string raw = in.substr(0, in.find("\r\n\r\n") + 2);
        const std::string subject = "Re: " + word;
        // The subject box must get the same text whether the host supplies the subject or it is
        // taken from the raw headers.
        for (const bool extracted : {false, true}) {
            SCOPED_TRACE(extracted ? "the subject from the raw header block"
                                   : "the host's subject");
            // A null subject is what makes the update turn to the raw block in the last field.
            HeaderFields headers{28,      nullptr, nullptr,   extracted ? nullptr : subject.c_str(),
                                 nullptr, nullptr, raw.data()};
            // Check does not reset the box, and exactly one call is expected from each run.
            ResetSubjectWindow();
            Check({row.why, false, in, out, Ok}, &headers);
            EXPECT_EQ(SubjectWindow().calls, 1);
            // The extracted subject has no trailing space because its line end is the last thing
            // in the raw block and is dropped, so one expectation serves both sources.
            EXPECT_EQ(SubjectWindow().text, "Re: " + decoded);
        }
    }
}

// A word whose charset name is not known is decoded with the charset declared in the raw headers
// handed over with the message.
TEST_F(IncomingTest, UnknownWordsUseTheCharsetOfThisMessage) {
    // CP866 «Рус» is 90 E3 E1; the declared charset is looked up afresh per call.
    const std::string message = "Subject: =?UNKNOWN?Q?=90=E3=E1?=\r\n\r\n";
    char cp866[] = "Content-Type: text/plain; charset=cp866\r\n";
    char koi[] = "Content-Type: text/plain; charset=koi8-r\r\n";
    // The subject "x" is there so that the update has one; the raw block contains no Subject line
    // and supplies just the charset.
    HeaderFields headers{28, nullptr, nullptr, "x", nullptr, nullptr, cp866};
    Check({"declared cp866", false, message, std::string("Subject: ") + kRus1251 + "\r\n\r\n", Ok},
          &headers);
    // The same record and the same message, with another declaration. A charset remembered from
    // the first call would give D0 F3 F1 again instead of "?" D6 C0.
    headers.rawHeaders = koi;
    // KOI8-R 90 E3 E1 through the KOI8 table: 90 is box drawing, which Windows-1251 lacks.
    Check({"declared koi8-r in the next message", false, message, "Subject: ?\xD6\xC0\r\n\r\n", Ok},
          &headers);
}

// The output's content type is a copy in fixed-size fields: versions are cut to 9 characters,
// types to 49 and subtypes to 99. Each input string is longer than its limit, so each cut is put
// to the test.
TEST_F(IncomingTest, TheOutputContentTypeIsTheInputsTruncated) {
    Input(std::string("Subject: ") + kRusB64 + "\r\n\r\n");
    const std::string version(20, 'v');
    const std::string type(60, 't');
    const std::string subtype(120, 's');
    // The last three fields are not zero here, so the zeros expected below show that they are not
    // copied from the input.
    ContentTypeRecord in{28, version.c_str(), type.c_str(), subtype.c_str(), 5, 6, 7};
    TranslatorRef ref{8, kIncomingTranslator};
    const std::string out = Path("out.msg");
    MessageFileRecord inRecord{20, kContextIncoming, &in, nullptr, input_.c_str()};
    MessageFileRecord outRecord{20, 0, nullptr, nullptr, out.c_str()};
    // Called directly, because the test needs its own content type going in and its own output
    // record to look at afterwards.
    ASSERT_EQ(ems_translate_file(nullptr, &ref, &inRecord, 0, &outRecord, nullptr), Ok);
    // The record went in with a null content type; a successful translation fills it in.
    ASSERT_NE(outRecord.contentType, nullptr);
    EXPECT_EQ(outRecord.contentType->size, 28);
    EXPECT_EQ(std::string(outRecord.contentType->version), version.substr(0, 9));
    EXPECT_EQ(std::string(outRecord.contentType->type), type.substr(0, 49));
    EXPECT_EQ(std::string(outRecord.contentType->subtype), subtype.substr(0, 99));
    EXPECT_EQ(outRecord.contentType->reserved5, 0);
    EXPECT_EQ(outRecord.contentType->reserved6, 0);
    EXPECT_EQ(outRecord.contentType->reserved7, 0);

    // The record is static: the next translation overwrites it with its own type.
    const Translation next = Translate(kIncomingTranslator, kContextIncoming, input_, out);
    ASSERT_EQ(next.result, Ok);
    // The same address as after the first call, although the content has changed. A caller that
    // needs the strings beyond the next translation has to copy them first.
    EXPECT_EQ(next.contentType, outRecord.contentType);
    // The first call had left 99 times "s" in this field, so the shorter text must replace it
    // completely, terminator included.
    EXPECT_STREQ(next.contentType->subtype, "plain");
    ExpectInputUnchanged();
}

// The counterpart to the test above: without a decoded word the output record gets no content
// type. A caller must look at the result before using that pointer, since it is still null on
// NotTranslated.
TEST_F(IncomingTest, NothingChangedLeavesTheOutputRecordAlone) {
    Input("Subject: plain\r\n\r\nbody");
    const Translation t = Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"));
    EXPECT_EQ(t.result, NotTranslated);
    EXPECT_EQ(t.contentType, nullptr);
}

}  // namespace
