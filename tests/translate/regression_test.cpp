// Faults the fuzz targets found, each with the input that showed it (reduced), so that
// they stay fixed. The fuzz target that found a row is named in its reason.
#include "tests/support/translate_files.h"

namespace {

class RegressionTest : public MessageFileTest {};

TEST_F(RegressionTest, JoiningLeavesNoLineFeedOfThePreviousLineBehind) {
    // translate_incoming: a last header line holding nothing but continuation prefixes
    // and no line end was joined by writing a space over the previous CR, and nothing
    // came to overwrite its LF: "a \n" was left in the file.
    const struct {
        const char* why;
        std::string in;
        std::string out;
    } rows[] = {
        {"a space at the end of the file", "\x13\r\n ", "\x13\r\n "},
        {"prefixes at the end of the file", "Subject: a\r\n\t&nbsp;<br>&NBSP;",
         "Subject: a\r\n\t&nbsp;<br>&NBSP;"},
        {"a text after the prefixes is still joined", "Subject: a\r\n b", "Subject: a b"},
        {"so is a line of prefixes that ends", "Subject: a\r\n \r\nX: b\r\n",
         "Subject: a \r\nX: b\r\n"},
    };
    SetOption(kCombineMultiLines, 1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        Input(row.in);
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"));
        EXPECT_EQ(t.result, NotTranslated);
        EXPECT_EQ(t.output, row.out);
    }
}

TEST_F(RegressionTest, NoHeaderLineDecodesIntoTheEmptyLine) {
    // translate_incoming: a header line of nothing but words whose text is empty came
    // out as an empty line, which ends the header block for whoever reads the output:
    // the header lines after it, or the whole block, turned into body text.
    const struct {
        const char* why;
        std::string in;
        std::string out;
        ResultCode result;
    } rows[] = {
        {"the fuzzer's input: a file of one such line", "=??B?\n", "=??B?\r\n", NotTranslated},
        {"between two header lines", "From: a\r\n=?koi8-r?Q?\?=\r\nTo: b\r\n\r\nbody",
         "From: a\r\n=?koi8-r?Q?\?=\r\nTo: b\r\n\r\nbody", NotTranslated},
        {"two empty words joined, then a line that decodes",
         "=?koi8-r?B?\?= =?koi8-r?Q?\?=\r\nSubject: =?koi8-r?B?8tXT?=\r\n\r\nbody",
         "=?koi8-r?B?\?= =?koi8-r?Q?\?=\r\nSubject: \xD0\xF3\xF1\r\n\r\nbody", Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        Input(row.in);
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"));
        EXPECT_EQ(t.result, row.result);
        EXPECT_EQ(t.output, row.out);
    }
    // Joined to the line before, such a line leaves no empty line and is decoded.
    SetOption(kCombineMultiLines, 1);
    Input("Subject: a\r\n =?koi8-r?Q?\?=\r\n\r\nbody");
    const Translation joined =
        Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"));
    EXPECT_EQ(joined.result, Ok);
    EXPECT_EQ(joined.output, "Subject: a \r\n\r\nbody");
}

}  // namespace
