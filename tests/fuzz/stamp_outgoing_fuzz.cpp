// The outgoing translator over a message file. Input: an options byte (bit i switches
// option i), then the file.
#include <string>

#include "host/exports.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/message_parts.h"
#include "translate/translators.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetOptionsFromBits(TakeByte(data, size));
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
    const std::string out = ReadWholeFile(outPath);
    if (!OptionOn(kActive) || !OptionOn(kAppendPluginVersion)) {
        FUZZ_CHECK(out == file);
        return 0;
    }
    // The stamp goes in once, as the last header line; the header lines keep their
    // text and the body comes out byte for byte.
    const MessageParts parts = SplitMessage(file);
    if (!parts.hasEmptyLine) {
        FUZZ_CHECK(out == WithCrLf(file));
    } else {
        FUZZ_CHECK(out == WithCrLf(parts.head) + "X-Larkspindle-Plugin-Info: v2.03.00\r\n\r\n" +
                              parts.body);
    }
    return 0;
}
