// DecodeB alone. Input: a charset byte (a table entry's, or none), an HTML byte, then the Base64
// text up to its first NUL.
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/word_decoders.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const unsigned char* table = TableFromByte(TakeByte(data, size));
    const bool html = (TakeByte(data, size) & 1) != 0;
    const std::string text = TextOf(data, size);

    char* in = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(in, text.c_str(), text.size() + 1);
    // B writes no terminator: the decoded bytes alone must fit.
    const std::size_t bound = html ? 3 * text.size() : text.size();
    char* out = static_cast<char*>(std::malloc(bound + 1));

    WordEnd end{nullptr, nullptr};
    FUZZ_CHECK(DecodeB(in, out, table, html, &end));
    const char* nextIn = end.in;
    char* nextOut = end.out;
    FUZZ_CHECK(nextIn >= in && nextIn <= in + text.size());
    FUZZ_CHECK(nextOut >= out && nextOut <= out + bound);
    const std::size_t consumed = nextIn - in;
    const std::size_t written = nextOut - out;
    // Four characters give at most three bytes, each at most "&LT;" with HTML on.
    FUZZ_CHECK(written <= (html ? 4 : 1) * (consumed / 4 * 3 + consumed % 4));
    const std::string produced(out, written);
    FUZZ_CHECK(produced.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    if (html) {
        FUZZ_CHECK(produced.find('<') == std::string::npos);
    }

    std::free(out);
    std::free(in);
    return 0;
}
