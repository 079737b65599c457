// Both translators on message files, through the DLL as the mail client calls it.
#include <gtest/gtest.h>

#include "tests/support/translate_host.h"

namespace {

// The rows compare this line byte for byte, so it has to match the plug-in's stamp exactly,
// version and CR LF included.
constexpr char kStamp[] = "X-Larkspindle-Plugin-Info: v2.03.00\r\n";

// One message file and what a translator must make of it; `in` and `out` hold whole files, headers
// and body.
struct Row {
    const char* why;
    std::int32_t translator;
    std::string in;
    std::string out;
    ResultCode result;
};

// Runs all rows through one plug-in started with these settings, so rows that need other settings
// take a call of their own.
void CheckRows(const char* ini, const Row* rows, std::size_t count) {
    Plugin p = StartPlugin("files", ini);
    ASSERT_NE(p.dll, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.why);
        const MessageFile in = WriteMessage("files.msg", row.in);
        const HostTranslation t = RunTranslator(p, row.translator, in);
        EXPECT_EQ(t.result, row.result);
        EXPECT_EQ(t.output, row.out);
        // The status message stays null for each row, also when the result is NotTranslated.
        EXPECT_EQ(t.message, nullptr);
        // A translator writes to the output file only; the hash shows that the input kept its
        // bytes.
        EXPECT_EQ(HashFileBytes(in.path), in.hash);
        DeleteFileA(in.path.c_str());
    }
    UnloadPlugin(p);
}

TEST(TranslateFiles, WithTheDefaultOptions) {
    // The name takes 8 characters and the x's 1015, 1023 together, so the CR LF falls into the
    // next piece. Taken for an empty line, that rest would end the headers too early, and the
    // stamp would stand before "To: a".
    const std::string full = "X-Long: " + std::string(1015, 'x');  // one full piece
    // Header lines come out with CR LF even where the input has a bare LF, while the body keeps
    // its bytes. The word 8tXT is F2 D5 D3 in KOI8-R, which becomes D0 F3 F1 in Windows-1251.
    const Row rows[] = {
        {"the outgoing stamp", 2, "To: a\r\nSubject: b\r\n\r\nbody",
         std::string("To: a\r\nSubject: b\r\n") + kStamp + "\r\nbody", Ok},
        {"no empty line: a copy without a stamp", 2, "To: a\r\nSubject: b\r\n",
         "To: a\r\nSubject: b\r\n", Ok},
        {"the line feed after a full piece is not the empty line", 2, full + "\r\nTo: a\r\n\r\nb",
         full + "\r\nTo: a\r\n" + kStamp + "\r\nb", Ok},
        {"Ctrl-Z and bare line feeds in an outgoing body", 2, "To: a\r\n\r\nx\x1ay\nz",
         std::string("To: a\r\n") + kStamp + "\r\nx\x1ay\nz", Ok},
        {"Ctrl-Z and bare line feeds in an incoming body", 1,
         "Subject: =?koi8-r?B?8tXT?=\r\n\r\nx\x1ay\nz\r\n\x1a",
         "Subject: \xD0\xF3\xF1\r\n\r\nx\x1ay\nz\r\n\x1a", Ok},
        // The empty line's terminator stands on the body's first byte, which must come back.
        {"bare LF line ends in an outgoing message", 2, "To: a\nSubject: b\n\nBody\n",
         std::string("To: a\r\nSubject: b\r\n") + kStamp + "\r\nBody\n", Ok},
        {"bare LF line ends in an incoming message", 1,
         "From: a\nSubject: =?koi8-r?B?8tXT?=\n\nBody\n",
         "From: a\r\nSubject: \xD0\xF3\xF1\r\n\r\nBody\n", Ok},
        {"plain headers: an identical output, nothing translated", 1,
         "From: a\r\nSubject: b\r\n\tc\r\n\r\nbody", "From: a\r\nSubject: b\r\n\tc\r\n\r\nbody",
         NotTranslated},
        {"an unclosed B word keeps the empty line", 1, "Subject: =?koi8-r?B?8tXT\r\n\r\nbody",
         "Subject: \xD0\xF3\xF1\r\n\r\nbody", Ok},
        {"the rest of a long line is not the empty line", 1,
         full + "\r\nSubject: =?koi8-r?Q?=F2=D5=D3?=\r\n\r\nb",
         full + "\r\nSubject: \xD0\xF3\xF1\r\n\r\nb", Ok},
    };
    CheckRows("", rows, std::size(rows));
}

TEST(TranslateFiles, EitherStampSwitchOffGivesACopy) {
    // The Ctrl-Z at the end would be lost if the file were read in text mode, where it marks the
    // end of the file.
    const std::string message = "To: a\r\nSubject: b\r\n\r\nbody\x1a";
    // Translator 2 reports Ok for an unchanged copy, where translator 1 reports NotTranslated.
    const Row rows[] = {{"switched off", 2, message, message, Ok}};
    CheckRows("Active=0\r\n", rows, std::size(rows));
    CheckRows("AppendPluginVersion=0\r\n", rows, std::size(rows));
}

TEST(TranslateFiles, FoldedLinesJoinedWhenSwitchedOn) {
    // Each line end, together with the indent after it, becomes one space. The " c" after the
    // empty line also starts with a space but belongs to the body, so it is not joined.
    const Row rows[] = {
        {"TAB and &nbsp;&nbsp; continuations", 1,
         "Subject: =?koi8-r?B?8tXT?=\r\n\ta\r\n&nbsp;&nbsp;b\r\n\r\n c",
         "Subject: \xD0\xF3\xF1 a b\r\n\r\n c", Ok},
    };
    CheckRows("CombineMultiLines=1\r\n", rows, std::size(rows));
}

TEST(TranslateFiles, FilesThatCannotBeOpened) {
    Plugin p = StartPlugin("files", "");
    ASSERT_NE(p.dll, nullptr);
    const MessageFile in = WriteMessage("open.msg", "Subject: =?koi8-r?B?8tXT?=\r\n\r\n");
    for (const std::int32_t translator : {1, 2}) {
        SCOPED_TRACE(translator);
        TranslatorRef ref{8, translator};
        ContentTypeRecord type{28, "1.0", "text", "plain", 0, 0, 0};
        // The context suits the translator, so that the paths are what makes each call fail.
        const std::int32_t context =
            translator == kIncomingTranslator ? kContextIncoming : kContextOutgoing;
        MessageFileRecord missing{20, context, &type, nullptr, "C:\\no\\such\\folder\\in.msg"};
        MessageFileRecord input{20, context, &type, nullptr, in.path.c_str()};
        MessageFileRecord output{20, 0, nullptr, nullptr, "C:\\no\\such\\folder\\out.msg"};
        // This path names a folder, which cannot be read as a message file.
        MessageFileRecord folder{20, context, &type, nullptr, "C:\\windows"};
        StatusReport status{16, 0, nullptr, 0};
        // Neither path can be opened here, and the input's error is the one reported; the output's
        // error shows only once the input opens, as in the next call.
        EXPECT_EQ(p.translateFile(nullptr, &ref, &missing, 0, &output, &status), InputFileError);
        EXPECT_EQ(status.message, nullptr);
        EXPECT_EQ(p.translateFile(nullptr, &ref, &input, 0, &output, &status), OutputFileError);
        EXPECT_EQ(status.message, nullptr);
        EXPECT_EQ(p.translateFile(nullptr, &ref, &folder, 0, &output, &status), InputFileError);
    }
    // The failed output must leave the input as it was.
    EXPECT_EQ(HashFileBytes(in.path), in.hash);
    DeleteFileA(in.path.c_str());
    UnloadPlugin(p);
}

}  // namespace
