// After every call of either translator the plug-in holds none of the message files: the
// test host moves and deletes them at once, as the mail client does with its temporary
// files. A file the plug-in left open could be neither (a sharing violation).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/translate_host.h"

namespace {

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Moves `path` aside and deletes it there; the error code of the step that failed, or 0.
DWORD MoveAndDelete(const std::string& path, bool folder) {
    const std::string moved = path + ".moved";
    if (!MoveFileA(path.c_str(), moved.c_str())) {
        return GetLastError();
    }
    const BOOL deleted = folder ? RemoveDirectoryA(moved.c_str()) : DeleteFileA(moved.c_str());
    return deleted ? 0 : GetLastError();
}

TEST(FileRelease, EveryPassLetsGoOfItsFiles) {
    // Raw 8-bit header text: without the host's raw header block the incoming translator
    // weighs the file's header lines for their charset before the pass.
    const std::string raw = "From: a\r\nSubject: \xF2\xD5\xD3 =?koi8-r?B?8tXT?=\r\n\r\nbody";
    const std::string rawNoEmptyLine = "From: a\r\nSubject: \xF2\xD5\xD3 =?koi8-r?B?8tXT?=\r\n";
    const std::string plain = "From: a\r\nSubject: plain\r\n\r\nbody";
    enum class File { Fine, Missing, Folder, Full };
    const struct {
        const char* why;
        std::int32_t translator;
        const std::string& message;
        File input;
        File output;
        ResultCode result;
        bool contentType = true;
    } rows[] = {
        {"translated, the header lines weighed up to the empty line", 1, raw, File::Fine,
         File::Fine, Ok},
        {"translated, the header lines weighed to the end", 1, rawNoEmptyLine, File::Fine,
         File::Fine, Ok},
        // The input is opened before the subject update, to read the message once: a call
        // that ends at the content type's check must close it again.
        {"no content type", 1, raw, File::Fine, File::Fine, InvalidArgument, false},
        {"nothing translated", 1, plain, File::Fine, File::Fine, NotTranslated},
        {"the output cannot be opened", 1, raw, File::Fine, File::Missing, OutputFileError},
        {"the output cannot be written", 1, raw, File::Fine, File::Full, OutputFileError},
        {"a folder as the input", 1, raw, File::Folder, File::Fine, InputFileError},
        {"stamped", 2, raw, File::Fine, File::Fine, Ok},
        {"no empty line, not stamped", 2, rawNoEmptyLine, File::Fine, File::Fine, Ok},
        {"the outgoing output cannot be opened", 2, raw, File::Fine, File::Missing,
         OutputFileError},
        {"the outgoing output cannot be written", 2, raw, File::Fine, File::Full, OutputFileError},
        {"a folder as the outgoing input", 2, raw, File::Folder, File::Fine, InputFileError},
    };
    Plugin p = StartPlugin("release", "");
    ASSERT_NE(p.dll, nullptr);
    char rawHeaders[] = "From: a\r\nSubject: \xF2\xD5\xD3 =?koi8-r?B?8tXT?=\r\n";
    for (const auto& row : rows) {
        for (const bool rawBlock : {false, true}) {
            SCOPED_TRACE(std::string(row.why) +
                         (rawBlock ? ", the host's raw header block" : ", no raw header block"));
            // A file of its own per call: one left open fails its own row only.
            const MessageFile message = WriteMessage(
                ("release-" + std::to_string(&row - rows) + (rawBlock ? "-raw" : "") + ".msg")
                    .c_str(),
                row.message);
            std::string inPath = message.path;
            if (row.input == File::Folder) {
                inPath += ".folder";
                ASSERT_TRUE(CreateDirectoryA(inPath.c_str(), nullptr));
            }
            const std::string outPath = row.output == File::Missing ? message.path + ".none\\out"
                                        : row.output == File::Full  ? std::string("Z:\\dev\\full")
                                                                    : message.path + ".out";
            TranslatorRef ref{8, row.translator};
            ContentTypeRecord type{28, "1.0", "text", "plain", 0, 0, 0};
            HeaderFields headers{28,
                                 nullptr,
                                 nullptr,
                                 "=?koi8-r?B?8tXT?=",
                                 nullptr,
                                 nullptr,
                                 rawBlock ? rawHeaders : nullptr};
            MessageFileRecord input{
                20, row.translator == kIncomingTranslator ? kContextIncoming : kContextOutgoing,
                row.contentType ? &type : nullptr, &headers, inPath.c_str()};
            MessageFileRecord output{20, 0, nullptr, nullptr, outPath.c_str()};
            StatusReport status{16, 0, nullptr, 0};
            EXPECT_EQ(p.translateFile(nullptr, &ref, &input, 0, &output, &status), row.result);
            if (row.output == File::Full) {  // Wine writes to the Unix /dev/full, which fails
                EXPECT_STREQ(status.message, "Can't work with one or more intermediate files");
            } else {
                EXPECT_EQ(status.message, nullptr);
            }
            // Right after the call, as the mail client does.
            EXPECT_EQ(MoveAndDelete(inPath, row.input == File::Folder), 0u) << "the input";
            if (row.output == File::Fine && (row.result == Ok || Exists(outPath))) {
                EXPECT_EQ(MoveAndDelete(outPath, false), 0u) << "the output";
            }
            if (row.input == File::Folder) {
                EXPECT_TRUE(DeleteFileA(message.path.c_str()));
            }
            EXPECT_FALSE(Exists(inPath));
        }
    }
    UnloadPlugin(p);
}

}  // namespace
