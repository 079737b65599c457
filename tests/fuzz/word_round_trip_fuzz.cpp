// Q and B round trips: the input's bytes, encoded here by the simplest encoder of each
// kind, come back from the decoder as they were (a NUL, CR or LF as a space, as every
// decoded one), on every code path. Input: a mode byte (bit 0: B, else Q; bit 1: the encoded text
// ends without "?=", at the end of the text), then the bytes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/cpu_paths.h"
#include "decode/word_decoders.h"
#include "tests/support/code_paths.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/word_encoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t mode = TakeByte(data, size);
    const bool b = (mode & 1) != 0;
    const bool open = (mode & 2) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = (b ? EncodeB(bytes) : EncodeQ(bytes)) + (open ? "" : "?=");

    char* in = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(in, text.c_str(), text.size() + 1);
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::string expected = bytes;
    for (char& c : expected) {
        if (c == '\0' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    // Every code path, with the text's end known (B's vector steps) and not.
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        for (const bool known : {false, true}) {
            WordEnd end{nullptr, nullptr, false, false, known ? in + text.size() : nullptr};
            const bool decoded =
                b ? DecodeB(in, out, nullptr, &end) : DecodeQ(in, out, nullptr, &end);
            FUZZ_CHECK(decoded);
            FUZZ_CHECK(end.in == in + text.size());  // the whole word, its "?=" included
            FUZZ_CHECK(std::string(out, end.out) == expected);
        }
    }

    std::free(out);
    std::free(in);
    return 0;
}
