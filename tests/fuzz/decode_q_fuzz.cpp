// DecodeQ alone. Input: a charset byte (a table's, or none), then the Q text
// up to its first NUL.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/word_decoders.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const unsigned char* table = TableFromByte(TakeByte(data, size));
    const std::string text = TextOf(data, size);

    char* in = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(in, text.c_str(), text.size() + 1);
    const std::size_t bound = text.size() + 1;
    char* out = static_cast<char*>(std::malloc(bound));
    std::memset(out, 0xA5, bound);

    WordEnd end{nullptr, nullptr, false, false, nullptr};
    const bool decoded = DecodeQ(in, out, table, &end);
    const char* nextIn = end.in;
    char* nextOut = end.out;

    FUZZ_CHECK(nextIn >= in && nextIn <= in + text.size());
    FUZZ_CHECK(nextOut >= out && nextOut < out + bound);
    if (!decoded) {
        // A failed word leaves both positions where they started.
        FUZZ_CHECK(nextIn == in && nextOut == out);
    } else {
        const std::size_t consumed = nextIn - in;
        const std::size_t written = nextOut - out;
        FUZZ_CHECK(written <= consumed);
        // The word ends after its "?=", at the end of the text, terminated there, or
        // before a literal '<', which the decoder leaves to its caller.
        const bool closed = consumed >= 2 && std::memcmp(nextIn - 2, "?=", 2) == 0;
        FUZZ_CHECK(end.atLiteralLessThan
                       ? *nextIn == '<' && !closed
                       : closed || (nextIn == in + text.size() && *nextOut == '\0'));
        const std::string produced(out, written);
        const std::string read(in, consumed);
        // Decoded line ends and NULs become spaces; literal control characters fail.
        FUZZ_CHECK(produced.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
        // No literal '<' is in the output: each '<' there was decoded and is flagged.
        FUZZ_CHECK(read.find('<') == std::string::npos);
        FUZZ_CHECK(end.decodedLessThan == (produced.find('<') != std::string::npos));
    }

    std::free(out);
    std::free(in);
    return 0;
}
