// ems_translate_file's checks, in their order, and the failures of the file passes.
#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/translate_files.h"
#include "translate/translators.h"

namespace {

// Feeds ems_translate_file bad arguments and bad files, directly or through the Translate helper,
// and looks at the result, the status message and whether an output file appeared. The translator
// is checked before the records and the input path before the output record. The subject update
// comes ahead of the content type check, and the input is opened before the output. A failure at
// any of these stages leaves no output file, while a read or write error during the passes reports
// kFileError.
constexpr char kFileError[] = "Can't work with one or more intermediate files";

// Adds nothing to the shared fixture; it gives the tests that do not depend on a translator
// parameter a suite of their own.
class EntryTest : public MessageFileTest {};

// The order shows in the rows with more than one fault, where the result names the check that came
// first: translator 0 with both records null gives BadTranslator, not InvalidArgument.
TEST_F(EntryTest, ChecksRunInTheirOrder) {
    Input("Subject: =?koi8-r?B?8tXT?=\r\n\r\nbody");
    const std::string out = Path("out.msg");
    ContentTypeRecord type = PlainTextType();
    TranslatorRef one{8, kIncomingTranslator};
    TranslatorRef two{8, kOutgoingTranslator};
    TranslatorRef three{8, 3};
    TranslatorRef zero{8, 0};
    MessageFileRecord in{20, kContextIncoming, &type, nullptr, input_.c_str()};
    MessageFileRecord noPath{20, kContextIncoming, &type, nullptr, nullptr};
    MessageFileRecord outRec{20, 0, nullptr, nullptr, out.c_str()};
    MessageFileRecord outNoPath{20, 0, nullptr, nullptr, nullptr};
    // Fits translator 2 and not translator 1. The missing output path is tested with translator 2,
    // so the context cannot be the reason for that refusal.
    MessageFileRecord outgoing{20, kContextOutgoing, &type, nullptr, input_.c_str()};
    const struct {
        const char* why;
        TranslatorRef* translator;
        MessageFileRecord* input;
        MessageFileRecord* output;
        ResultCode result;
    } rows[] = {
        {"no translator", nullptr, nullptr, nullptr, InvalidArgument},
        {"translator 0, before the records", &zero, nullptr, nullptr, BadTranslator},
        {"translator 3", &three, &in, &outRec, BadTranslator},
        {"no input record", &one, nullptr, &outRec, InvalidArgument},
        {"no input path, before the output", &one, &noPath, nullptr, InputFileError},
        {"no output record", &one, &in, nullptr, OutputFileError},
        {"no output path", &two, &outgoing, &outNoPath, OutputFileError},
        {"translator 1 outside its context", &one, &outgoing, &outRec, NotTranslated},
        {"translator 2 outside its context", &two, &in, &outRec, NotTranslated},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // Clears away what an earlier row might have left, so the existence check below speaks for
        // this row. A failure because there is no file does not matter.
        std::remove(out.c_str());
        // The message starts out stale, so a null afterwards shows that the call itself cleared
        // it, even with a null translator.
        StatusReport status{16, 99, "stale", 0};
        EXPECT_EQ(ems_translate_file(nullptr, row.translator, row.input, 0, row.output, &status),
                  row.result);
        EXPECT_EQ(status.message, nullptr);  // cleared first, whatever follows
        EXPECT_EQ(status.cleared2, 0);
        EXPECT_FALSE(std::filesystem::exists(out));  // nothing is written before the checks pass
    }
    ExpectInputUnchanged();
}

TEST_F(EntryTest, AMissingContentTypeIsRefusedAfterTheSubjectUpdate) {
    Input("Subject: =?koi8-r?B?8tXT?=\r\n\r\nbody");
    const std::string out = Path("out.msg");
    HeaderFields headers{28, nullptr, nullptr, "=?koi8-r?B?8tXT?=", nullptr, nullptr, nullptr};
    ContentTypeRecord noVersion{28, nullptr, "text", "plain", 0, 0, 0};
    ContentTypeRecord noType{28, "1.0", nullptr, "plain", 0, 0, 0};
    ContentTypeRecord noSubtype{28, "1.0", "text", nullptr, 0, 0, 0};
    TranslatorRef one{8, kIncomingTranslator};
    // Four ways to lack a content type: no record at all, or one without its version, type or
    // subtype. The cast is needed because a bare nullptr would leave the list without a common
    // element type.
    for (ContentTypeRecord* type :
         {static_cast<ContentTypeRecord*>(nullptr), &noVersion, &noType, &noSubtype}) {
        // Each round expects exactly one call, so the count must start again from zero.
        ResetSubjectWindow();
        MessageFileRecord in{20, kContextIncoming, type, &headers, input_.c_str()};
        MessageFileRecord outRec{20, 0, nullptr, nullptr, out.c_str()};
        EXPECT_EQ(ems_translate_file(nullptr, &one, &in, 0, &outRec, nullptr), InvalidArgument);
        // The box already has the decoded subject when the refusal comes. With the content type
        // checked first, this would be 0.
        EXPECT_EQ(SubjectWindow().calls, 1);
        EXPECT_EQ(SubjectWindow().text, "\xD0\xF3\xF1");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    ExpectInputUnchanged();
}

// Each failure of the file passes, for both translators.
class FileFaultTest : public MessageFileTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    // Pairs each translator with the context it accepts; otherwise NotTranslated would come back
    // before a file is touched.
    std::int32_t Context() const { return GetParam() == 1 ? kContextIncoming : kContextOutgoing; }
};

// /dev/full is a Linux device that opens normally and fails on writing with "no space left". The
// two messages are 34 bytes and about 140,000 bytes long (5000 lines of 28), so the error can turn
// up at the final write as well as in the middle.
TEST_P(FileFaultTest, AWriteErrorIsReported) {
    // Enough header text that blocks are written before the end, and a little.
    for (const std::size_t lines : {std::size_t{1}, std::size_t{5000}}) {
        std::string message;
        for (std::size_t i = 0; i < lines; ++i) {
            message += "Subject: =?koi8-r?B?8tXT?=\r\n";
        }
        Input(message + "\r\nbody");
        const Translation t = Translate(GetParam(), Context(), input_, "/dev/full");
        EXPECT_EQ(t.result, OutputFileError);
        EXPECT_STREQ(t.message, kFileError);
        // After a failure the output record must not offer a content type.
        EXPECT_EQ(t.contentType, nullptr);
        ExpectInputUnchanged();
    }
}

TEST_P(FileFaultTest, AReadErrorIsReported) {
    // A folder opens for reading here but cannot be read.
    const std::string folder = Path("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const Translation t = Translate(GetParam(), Context(), folder, Path("out.msg"));
    // Opening worked and reading failed, so this case has a message. The next test has the same
    // result code without one.
    EXPECT_EQ(t.result, InputFileError);
    EXPECT_STREQ(t.message, kFileError);
}

TEST_P(FileFaultTest, FilesThatCannotBeOpenedGiveNoMessage) {
    Input("Subject: =?koi8-r?B?8tXT?=\r\n\r\nbody");
    // The folder "none" does not exist, so nothing below it can be opened.
    const Translation noInput = Translate(GetParam(), Context(), Path("none/in.msg"), Path("o"));
    EXPECT_EQ(noInput.result, InputFileError);
    EXPECT_EQ(noInput.message, nullptr);
    EXPECT_FALSE(std::filesystem::exists(Path("o")));  // the output is not even created
    // Counted after the first failure and before the second, so a difference can come only from
    // the call that opened the input and then failed on the output.
    const std::ptrdiff_t before = OpenDescriptors();
    const Translation noOutput = Translate(GetParam(), Context(), input_, Path("none/out.msg"));
    EXPECT_EQ(noOutput.result, OutputFileError);
    EXPECT_EQ(noOutput.message, nullptr);
    // The input, opened first, is closed again: the host may move or delete it.
    EXPECT_EQ(OpenDescriptors(), before);
    ExpectInputUnchanged();
}

INSTANTIATE_TEST_SUITE_P(BothTranslators, FileFaultTest, ::testing::Values(1, 2),
                         [](const auto& info) {
                             // The names become part of the test names, which must consist of
                             // letters, digits and underscores.
                             return info.param == 1 ? "Incoming" : "Outgoing";
                         });

TEST_F(EntryTest, AFailedSubjectBufferEndsTheCall) {
    Input("Subject: =?koi8-r?B?8tXT?=\r\n\r\nbody");
    // Static, because the lambda below captures nothing and can still reach a static local.
    static int allocations;
    // The static initialization happens once per process; setting it here keeps a repeated run of
    // the test correct.
    allocations = 0;
    SubjectBufferAllocator = [](std::size_t) -> void* {
        ++allocations;
        return nullptr;
    };
    char raw[] = "From: a\r\nSubject: =?koi8-r?B?8tXT?=\r\n";
    // Null makes the update extract the subject from the raw headers, so both sources meet the
    // failing allocator.
    for (const char* subject :
         {static_cast<const char*>("=?koi8-r?B?8tXT?="), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(subject != nullptr ? "the host's subject" : "an extracted subject");
        HeaderFields headers{28, nullptr, nullptr, subject, nullptr, nullptr, raw};
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), &headers);
        EXPECT_EQ(t.result, OutOfResources);
        EXPECT_STREQ(t.message, "Not enough memory");
        EXPECT_EQ(t.code, 2);
        EXPECT_EQ(SubjectWindow().calls, 0);
        // Running out of memory for the subject ends the call before the output file is created,
        // unlike a failure of the subject box itself, which does not stop the translation.
        EXPECT_FALSE(std::filesystem::exists(Path("out.msg")));
    }
    // One request per call: a failed allocation is not tried again.
    EXPECT_EQ(allocations, 2);
    ExpectInputUnchanged();
}

}  // namespace
