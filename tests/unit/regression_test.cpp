// Faults the fuzz targets found, each with the input that showed it (reduced), so that
// they stay fixed. The fuzz target that found a row is named in its reason.
#include "tests/unit/translate_files.h"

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
        const Translation t = Translate(1, kContextIncoming, input_, Path("out.msg"));
        EXPECT_EQ(t.result, NotTranslated);
        EXPECT_EQ(t.output, row.out);
    }
}

}  // namespace
