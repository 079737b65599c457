// Message files for the translator tests: a fresh temporary folder per test, files
// written and read as bytes, and a hash to show that an input never changes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "decode/charsets.h"
#include "host/exports.h"
#include "settings/options.h"
#include "tests/support/subject_window_fake.h"
#include "translate/translators.h"

inline std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file || !std::filesystem::is_regular_file(path)) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void WriteBytesTo(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// FNV-1a over the file's bytes.
inline std::uint64_t HashFile(const std::string& path) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : ReadBytes(path)) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

// The process's open file descriptors: a pass must leave none of its own behind.
inline std::ptrdiff_t OpenDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

// A clean option table and subject box, and a temporary folder removed afterwards.
class MessageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOptionsToDefaults();
        ResetSubjectWindow();
        char pattern[] = "/tmp/lsp-translate-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        ResetOptionsToDefaults();
        SubjectBufferAllocator = std::malloc;
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }

    // Writes `message` as the input file and remembers its hash.
    std::string Input(const std::string& message) {
        input_ = Path("in.msg");
        WriteBytesTo(input_, message);
        inputHash_ = HashFile(input_);
        return input_;
    }
    // The input file is never changed by a translator.
    void ExpectInputUnchanged() const { EXPECT_EQ(HashFile(input_), inputHash_) << input_; }

    static void SetOption(OptionIndex option, int value) { OptionTable[option].value = value; }

    std::string dir_;
    std::string input_;
    std::uint64_t inputHash_ = 0;
};

// The subject update as the incoming translator makes it, the host giving `subject` and
// its raw header block `raw` (either may be null), with the switches of the option table.
class SubjectUpdateTest : public MessageFileTest {
protected:
    static SubjectSwitches SubjectSwitchesFromOptions() {
        return IncomingSwitchesFromOptions().subject;
    }
    // What the incoming translator reads of a message whose raw header block is `raw`.
    static DecodeContext HostHeaders(const char* raw) {
        return ReadIncomingMessage(IncomingSwitchesFromOptions().headers, raw, nullptr);
    }
    ResultCode Update(const char* subject, const char* raw) {
        headers_ = HeaderFields{28, nullptr, nullptr, subject, nullptr, nullptr, raw};
        const MessageFileRecord input{20, kContextIncoming, nullptr, &headers_, "unused"};
        return UpdateSubjectWindow(SubjectSwitchesFromOptions(), &input, HostHeaders(raw),
                                   &status_);
    }
    HeaderFields headers_{};
    StatusReport status_{16, 0, nullptr, 0};
};

// One call of ems_translate_file as the host makes it.
struct Translation {
    ResultCode result;
    std::string output;   // the output file's bytes ("" when there is none)
    const char* message;  // status message
    std::int32_t code;    // status code
    ContentTypeRecord* contentType;
};

inline ContentTypeRecord PlainTextType() {
    return ContentTypeRecord{28, "1.0", "text", "plain", 0, 0, 0};
}

inline Translation Translate(std::int32_t translator, std::int32_t context,
                             const std::string& inputPath, const std::string& outputPath,
                             HeaderFields* headers = nullptr) {
    TranslatorRef ref{8, translator};
    ContentTypeRecord type = PlainTextType();
    MessageFileRecord in{20, context, &type, headers, inputPath.c_str()};
    MessageFileRecord out{20, 0, nullptr, nullptr, outputPath.c_str()};
    StatusReport status{16, 0, nullptr, 0};
    const ResultCode r = ems_translate_file(nullptr, &ref, &in, 0, &out, &status);
    // Only a regular file is read back: /dev/full reads as endless zeros.
    const std::string output =
        std::filesystem::is_regular_file(outputPath) ? ReadBytes(outputPath) : std::string();
    return Translation{r, output, status.message, status.code, out.contentType};
}
