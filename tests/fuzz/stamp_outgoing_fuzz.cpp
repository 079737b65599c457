// The outgoing translator over a message file. Input: an options byte (bit 0 Active,
// bit 1 AppendPluginVersion, bit 2 LabelOutgoingText: the options it reads), then the
// file.
#include <algorithm>
#include <string>
#include <vector>

#include "host/exports.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/message_parts.h"
#include "translate/translators.h"

namespace {

const std::string kStampLine = "X-Larkspindle-Plugin-Info: v2.03.00\r\n";

// What the stamp alone makes of the file (the Parts' output).
std::string StampedOnly(const std::string& file, bool stamp) {
    const MessageParts parts = SplitMessage(file);
    if (!stamp) {
        return file;
    }
    return parts.hasEmptyLine ? WithCrLf(parts.head) + kStampLine + "\r\n" + parts.body
                              : WithCrLf(file);
}

std::size_t LongestLine(const std::string& text) {
    std::size_t longest = 0;
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        longest = std::max(longest, lf - start);
        start = lf + 1;
    }
    return std::max(longest, text.size() - start);
}

// The lines of a body that look like its multiparts' delimiters: "--" and ASCII without
// blanks or encoded words (a header line of a part that does not is another matter).
std::vector<std::string> DashLines(const std::string& body) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t lf = body.find('\n', start);
        lf = lf == std::string::npos ? body.size() : lf;
        const std::string line = body.substr(start, lf - start);
        const bool plain = std::none_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 || c == ' ' || c == '\t';
        });
        if (line.compare(0, 2, "--") == 0 && plain && line.find("=?") == std::string::npos) {
            lines.push_back(line);
        }
        start = lf + 1;
    }
    return lines;
}

bool Holds(const std::string& file, const char* word) {
    std::string lower = file;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return lower.find(word) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t bits = TakeByte(data, size);
    ResetOptionsToDefaults();
    OptionTable[kActive].value = bits & 1;
    OptionTable[kAppendPluginVersion].value = (bits >> 1) & 1;
    OptionTable[kLabelOutgoingText].value = (bits >> 2) & 1;
    const std::string file(reinterpret_cast<const char*>(data), size);

    static const std::string inPath = ScratchPath("outgoing-in");
    static const std::string outPath = ScratchPath("outgoing-out");
    WriteWholeFile(inPath, file);

    MessageFileRecord input{20, kContextOutgoing, nullptr, nullptr, inPath.c_str()};
    MessageFileRecord output{20, 0, nullptr, nullptr, outPath.c_str()};
    TranslatorRef translator{8, kOutgoingTranslator};
    StatusReport status{16, 1, nullptr, 0};
    const ResultCode r = ems_translate_file(nullptr, &translator, &input, 0, &output, &status);

    FUZZ_CHECK(r == Ok);
    FUZZ_CHECK(status.message == nullptr && status.cleared2 == 0);
    FUZZ_CHECK(output.contentType == nullptr);
    FUZZ_CHECK(ReadWholeFile(inPath) == file);
    const std::string out = ReadWholeFile(outPath);
    if (!OptionOn(kActive)) {
        FUZZ_CHECK(out == file);
        return 0;
    }
    const bool stamp = OptionOn(kAppendPluginVersion);
    const std::string parts = StampedOnly(file, stamp);
    // Off, and on for a message that holds no 8-bit text (no 8-bit byte, nothing encoded),
    // the stamp alone: the stamp goes in once, as the last header line; the header lines
    // keep their text and the body comes out byte for byte.
    const bool nothingToLabel =
        !Holds(file, "base64") && std::none_of(file.begin(), file.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 || c == '=';
        });
    if (!OptionOn(kLabelOutgoingText) || nothingToLabel) {
        FUZZ_CHECK(out == parts);
        return 0;
    }
    // With the labels: only header lines change. The stamp is the last header line where
    // the file has an empty line; the body of a single part comes out byte for byte, and a
    // multipart's delimiter lines all stand as they were.
    const MessageParts in = SplitMessage(file);
    const MessageParts written = SplitMessage(out);
    FUZZ_CHECK(written.hasEmptyLine == in.hasEmptyLine);
    if (stamp && in.hasEmptyLine) {
        FUZZ_CHECK(written.head.size() >= kStampLine.size() &&
                   written.head.compare(written.head.size() - kStampLine.size(), kStampLine.size(),
                                        kStampLine) == 0);
    }
    if (!Holds(file, "multipart")) {
        FUZZ_CHECK(written.body == in.body);
    }
    FUZZ_CHECK(DashLines(written.body) == DashLines(in.body));
    // New text stays within the line limit of RFC 5322 where the input kept well inside it.
    if (LongestLine(file) <= 700) {
        FUZZ_CHECK(LongestLine(out) <= 998);
    }
    return 0;
}
