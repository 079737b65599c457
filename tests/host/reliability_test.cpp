// ems_translate_file and ems_queued_properties through the DLL with every record
// missing, or holding a bad id, a missing path or missing texts: each gets its result
// code, nothing is written or asked, and the host keeps running.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/translate_host.h"
#include "tests/support/ui_helpers.h"

namespace {

// A subject with one encoded word, so the translated file differs from the message and shows that
// the translator really ran.
constexpr char kMessage[] = "Subject: =?koi8-r?B?8tXT?=\r\n\r\nbody";

// Any failure to read the attributes counts as absent, and a directory counts as present.
bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(HostRecords, TranslateFileRefusesMissingAndBadRecords) {
    Plugin p = StartPlugin("records", "");
    ASSERT_NE(p.dll, nullptr);
    const MessageFile in = WriteMessage("records.msg", kMessage);
    const std::string outPath = in.path + ".out";
    // The rows check that this file does not appear, so one left by an earlier run has to go
    // first.
    DeleteFileA(outPath.c_str());

    ContentTypeRecord type{28, "1.0", "text", "plain", 0, 0, 0};
    ContentTypeRecord noVersion{28, nullptr, "text", "plain", 0, 0, 0};
    ContentTypeRecord noType{28, "1.0", nullptr, "plain", 0, 0, 0};
    ContentTypeRecord noSubtype{28, "1.0", "text", nullptr, 0, 0, 0};
    TranslatorRef one{8, kIncomingTranslator};
    TranslatorRef two{8, kOutgoingTranslator};
    // Builds an input for the incoming translator that is right except for the part the caller
    // varies, so each refusal can be traced to a single fault.
    const auto incoming = [&](ContentTypeRecord* t, const char* path) {
        return MessageFileRecord{20, kContextIncoming, t, nullptr, path};
    };
    MessageFileRecord good = incoming(&type, in.path.c_str());
    MessageFileRecord outgoing{20, kContextOutgoing, nullptr, nullptr, in.path.c_str()};
    MessageFileRecord noInputPath = incoming(&type, nullptr);
    MessageFileRecord emptyInputPath = incoming(&type, "");
    MessageFileRecord noContentType = incoming(nullptr, in.path.c_str());
    MessageFileRecord noVersionText = incoming(&noVersion, in.path.c_str());
    MessageFileRecord noTypeText = incoming(&noType, in.path.c_str());
    MessageFileRecord noSubtypeText = incoming(&noSubtype, in.path.c_str());
    // Complete except for its context flags, which name neither direction; both translators'
    // contexts are thus missing.
    MessageFileRecord noContext{20, 0, &type, nullptr, in.path.c_str()};
    MessageFileRecord output{20, 0, nullptr, nullptr, outPath.c_str()};
    MessageFileRecord noOutputPath{20, 0, nullptr, nullptr, nullptr};
    MessageFileRecord emptyOutputPath{20, 0, nullptr, nullptr, ""};

    // The translator is held by value, and {} is still a record, so noTranslator is what makes the
    // call pass null. The input and output pointers can be null themselves.
    struct Row {
        const char* why;
        TranslatorRef translator;
        bool noTranslator;
        MessageFileRecord* input;
        MessageFileRecord* output;
        ResultCode result;
    } const rows[] = {
        {"no translator record", {}, true, &good, &output, InvalidArgument},
        {"translator 0", {8, 0}, false, &good, &output, BadTranslator},
        {"translator 3", {8, 3}, false, &good, &output, BadTranslator},
        {"translator -1", {8, -1}, false, &good, &output, BadTranslator},
        {"translator 0x10001", {8, 0x10001}, false, &good, &output, BadTranslator},
        {"no input record", one, false, nullptr, &output, InvalidArgument},
        {"no input record, outgoing", two, false, nullptr, &output, InvalidArgument},
        {"no input path", one, false, &noInputPath, &output, InputFileError},
        {"empty input path", one, false, &emptyInputPath, &output, InputFileError},
        {"no output record", one, false, &good, nullptr, OutputFileError},
        {"no output record, outgoing", two, false, &outgoing, nullptr, OutputFileError},
        {"no output path", one, false, &good, &noOutputPath, OutputFileError},
        {"empty output path", two, false, &outgoing, &emptyOutputPath, OutputFileError},
        {"no records at all", {}, true, nullptr, nullptr, InvalidArgument},
        {"incoming translator, outgoing context", one, false, &outgoing, &output, NotTranslated},
        {"outgoing translator, incoming context", two, false, &good, &output, NotTranslated},
        {"no context flag", one, false, &noContext, &output, NotTranslated},
        {"no content type", one, false, &noContentType, &output, InvalidArgument},
        {"no version text", one, false, &noVersionText, &output, InvalidArgument},
        {"no type text", one, false, &noTypeText, &output, InvalidArgument},
        {"no subtype text", one, false, &noSubtypeText, &output, InvalidArgument},
    };
    // Some rows fix the order of the checks. The incoming translator with the outgoing record
    // gives NotTranslated although that record has no content type either, so the context is
    // looked at before the content type. The id 0x10001 has 1 in its low 16 bits and would pass as
    // translator 1 if only those were compared.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The rows are const, so the call gets a copy of its own each time.
        TranslatorRef ref = row.translator;
        TranslatorRef* translator = row.noTranslator ? nullptr : &ref;
        // The status record is optional: each row has to give the same result with it and without
        // it.
        for (const bool withStatus : {true, false}) {
            // Filled with old values so that clearing shows: even a refused call has to replace
            // "stale" with null and the 9 with 0.
            StatusReport status{16, 7, "stale", 9};
            // Most rows share this one output record, so it is reset before each call to keep a
            // value from an earlier one out of the check below.
            output.contentType = nullptr;
            EXPECT_EQ(p.translateFile(nullptr, translator, row.input, 0, row.output,
                                      withStatus ? &status : nullptr),
                      row.result);
            if (withStatus) {
                EXPECT_EQ(status.message, nullptr);
                EXPECT_EQ(status.cleared2, 0);
            }
            EXPECT_EQ(output.contentType, nullptr);
            EXPECT_FALSE(FileExists(outPath)) << "nothing is written before the checks pass";
            // Normally finds nothing. If a row did write the file, removing it keeps the following
            // rows from failing as well.
            DeleteFileA(outPath.c_str());
        }
    }
    // Compares the input with its hash from when it was written: the refused calls must not have
    // touched the message either.
    EXPECT_EQ(HashFileBytes(in.path), in.hash);

    // The plug-in still works after all of them.
    const HostTranslation t = RunTranslator(p, kIncomingTranslator, in);
    // Uses the same loaded DLL as the refused calls, so it shows that they left no state behind
    // that stops a proper translation.
    EXPECT_EQ(t.result, Ok);
    EXPECT_EQ(t.output, "Subject: \xD0\xF3\xF1\r\n\r\nbody");
    DeleteFileA(in.path.c_str());
    UnloadPlugin(p);
}

TEST(HostRecords, HeaderFieldsMayLackTheirTexts) {
    Plugin p = StartPlugin("header-fields", "");
    ASSERT_NE(p.dll, nullptr);
    const MessageFile in = WriteMessage("header-fields.msg", kMessage);
    // Both texts are writable arrays rather than constants, so a change made by the plug-in would
    // show in the comparisons after the loop.
    char raw[] = "Subject: =?koi8-r?B?8tXT?=\r\n";
    char subject[] = "=?koi8-r?B?8tXT?=";
    struct Row {
        const char* why;
        const char* subject;
        const char* rawHeaders;
    } const rows[] = {
        {"neither subject nor raw headers", nullptr, nullptr},
        {"raw headers only", nullptr, raw},
        {"subject only", subject, nullptr},
        {"an empty subject and empty raw headers", "", ""},
    };
    // The header fields affect neither the file nor the result: all four rows expect the same
    // output as a call without them. Null and empty texts are separate rows because code that
    // handles one may still fail on the other.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        HeaderFields headers{28, nullptr, nullptr, row.subject, nullptr, nullptr, row.rawHeaders};
        const HostTranslation t = RunTranslator(p, kIncomingTranslator, in, &headers);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, "Subject: \xD0\xF3\xF1\r\n\r\nbody");
        EXPECT_EQ(t.message, nullptr);
    }
    EXPECT_STREQ(raw, "Subject: =?koi8-r?B?8tXT?=\r\n") << "the host's texts are only read";
    EXPECT_STREQ(subject, "=?koi8-r?B?8tXT?=");
    DeleteFileA(in.path.c_str());
    UnloadPlugin(p);
}

TEST(HostRecords, QueuedPropertiesRefusesBadRecordsWithoutAsking) {
    Plugin p = LoadPlugin();
    ASSERT_NE(p.dll, nullptr);
    // As above, 0x10002 has 2 in its low 16 bits and must still be refused. In the last row both
    // the flag and the id are wrong, and InvalidArgument shows which check comes first.
    const struct {
        const char* why;
        bool noTranslator;
        std::int32_t id;
        bool noFlag;
        ResultCode result;
    } rows[] = {
        {"translator 0", false, 0, false, BadTranslator},
        {"translator 3", false, 3, false, BadTranslator},
        {"translator -1", false, -1, false, BadTranslator},
        {"translator 0x10002", false, 0x10002, false, BadTranslator},
        {"neither record", true, 2, true, InvalidArgument},
        {"no flag, unknown translator: the null check first", false, 3, true, InvalidArgument},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        TranslatorRef ref{8, row.id};
        std::int32_t selected = 1;
        // Answers a box that should not appear, so a failure shows up in the check below instead
        // of hanging the test.
        MessageBoxAnswerer answerer("Larkspindle", IDNO);
        EXPECT_EQ(p.queuedProperties(nullptr, row.noTranslator ? nullptr : &ref,
                                     row.noFlag ? nullptr : &selected),
                  row.result);
        EXPECT_TRUE(answerer.Finish().empty()) << "no question for a refused call";
        // The flag keeps its value on every refusal, including the row where the call gets it
        // along with an unknown translator.
        EXPECT_EQ(selected, 1);
    }
    UnloadPlugin(p);
}

}  // namespace
