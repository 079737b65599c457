// DecodeB alone. Input: a charset byte (a table's, or none), then the Base64
// text up to its first NUL.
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
    // B writes no terminator: the decoded bytes alone must fit.
    const std::size_t bound = text.size();
    char* out = static_cast<char*>(std::malloc(bound + 1));

    WordEnd end{nullptr, nullptr, false, false, in + text.size()};
    FUZZ_CHECK(DecodeB(in, out, table, &end));
    const char* nextIn = end.in;
    char* nextOut = end.out;
    FUZZ_CHECK(nextIn >= in && nextIn <= in + text.size());
    FUZZ_CHECK(nextOut >= out && nextOut <= out + bound);
    const std::size_t consumed = nextIn - in;
    const std::size_t written = nextOut - out;
    // Four characters give at most three bytes.
    FUZZ_CHECK(written <= consumed / 4 * 3 + consumed % 4);
    const std::string produced(out, written);
    FUZZ_CHECK(produced.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    // Every byte of B text is decoded: a '<' among them is flagged for the escape.
    FUZZ_CHECK(end.decodedLessThan == (produced.find('<') != std::string::npos));
    FUZZ_CHECK(!end.atLiteralLessThan);

    std::free(out);
    std::free(in);
    return 0;
}
