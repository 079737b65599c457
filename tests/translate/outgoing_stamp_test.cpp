// Translator 2: the version stamp before the empty line that ends the headers.
#include "tests/support/translate_files.h"

namespace {

// The stamp carries its own CR LF, so an expected output puts a further CR LF after it for the
// empty line: "To: a\r\n", the stamp, then "\r\nbody".
constexpr char kStamp[] = "X-Larkspindle-Plugin-Info: v2.03.00\r\n";

std::string Xs(std::size_t n) {
    return std::string(n, 'x');
}

class OutgoingTest : public MessageFileTest {
protected:
    // Runs translator 2 over a file holding the input and compares the whole output. Ok is
    // expected even where no stamp is added, so only the output comparison tells a stamped message
    // from a plain copy.
    void Check(const char* why, const std::string& in, const std::string& out) {
        SCOPED_TRACE(why);
        Input(in);
        const Translation t =
            Translate(kOutgoingTranslator, kContextOutgoing, input_, Path("out.msg"));
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, out);
        EXPECT_EQ(t.message, nullptr);
        EXPECT_EQ(t.contentType, nullptr);  // translator 2 leaves the content type alone
        ExpectInputUnchanged();
    }
};

TEST_F(OutgoingTest, TheStampGoesBeforeTheEmptyLine) {
    // The name with its colon and space takes 8 bytes, so 1015 more make 1023. The line's CR LF
    // then falls into the next piece by itself, where it looks just like the empty line.
    const std::string full = "X-Long: " + Xs(1023 - 8);  // exactly one full piece
    const struct {
        const char* why;
        std::string in;
        std::string out;
    } rows[] = {
        {"the usual message", "To: a\r\nSubject: b\r\n\r\nbody",
         std::string("To: a\r\nSubject: b\r\n") + kStamp + "\r\nbody"},
        {"only the first empty line", "To: a\r\n\r\nbody\r\n\r\nmore\r\n",
         std::string("To: a\r\n") + kStamp + "\r\nbody\r\n\r\nmore\r\n"},
        {"an empty body", "To: a\r\n\r\n", std::string("To: a\r\n") + kStamp + "\r\n"},
        {"no empty line: no stamp", "To: a\r\nSubject: b\r\n", "To: a\r\nSubject: b\r\n"},
        {"the line feed after a full piece is not the empty line", full + "\r\nTo: a\r\n\r\nbody",
         full + "\r\nTo: a\r\n" + kStamp + "\r\nbody"},
        {"nor after two full pieces", full + Xs(1023) + "\r\n\r\nbody",
         full + Xs(1023) + "\r\n" + kStamp + "\r\nbody"},
        {"a header line holding a NUL is copied", std::string("X-Nul: a\0b\r\n\r\nbody", 18),
         std::string("X-Nul: a\0b\r\n", 12) + kStamp + "\r\nbody"},
        // The empty line's terminator stands on the body's first byte, which must come back.
        {"bare LF line ends: header lines written with CR LF, the body as it was",
         "To: a\nSubject: b\n\nBody\nend\n",
         std::string("To: a\r\nSubject: b\r\n") + kStamp + "\r\nBody\nend\n"},
        {"Ctrl-Z and bare line feeds in the body", "To: a\r\n\r\nx\x1ay\nz\r",
         std::string("To: a\r\n") + kStamp + "\r\nx\x1ay\nz\r"},
    };
    for (const auto& row : rows) {
        Check(row.why, row.in, row.out);
    }
}

TEST_F(OutgoingTest, EitherSwitchOffGivesAnExactCopy) {
    // Ctrl-Z ends a file read in Windows text mode, and a bare line feed would gain a CR there, so
    // this body shows that the copy is made byte for byte.
    const std::string message = "To: a\r\nSubject: b\r\n\r\nbody\x1a\nend";
    for (const OptionIndex option : {kActive, kAppendPluginVersion}) {
        SCOPED_TRACE(OptionTable[option].key);
        // Without the reset the second round would run with both options off and prove nothing
        // about its own.
        ResetOptionsToDefaults();
        SetOption(option, 0);
        Check("switched off", message, message);
    }
}

TEST_F(OutgoingTest, OnlyTheOutgoingContextRunsTranslatorTwo) {
    Input("To: a\r\n\r\nbody");
    const Translation t = Translate(kOutgoingTranslator, kContextIncoming, input_, Path("out.msg"));
    EXPECT_EQ(t.result, NotTranslated);
    // Nothing of the message is in the output here, whereas a switched-off option gives Ok and a
    // full copy.
    EXPECT_EQ(t.output, "");
    // Other host bits beside 0x0010 do not matter.
    const Translation both = Translate(kOutgoingTranslator, 0x4E10, input_, Path("out.msg"));
    // 0x4E10 is 0x4E00 plus 0x0010: a test of the single bit accepts it, a comparison of the whole
    // value with 0x0010 would not.
    EXPECT_EQ(both.result, Ok);
    ExpectInputUnchanged();
}

}  // namespace
