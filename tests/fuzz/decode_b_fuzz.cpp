// DecodeB alone. Input: a charset byte (index -2 to 11), an HTML byte, then the Base64
// text up to its first NUL.
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/qb.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CharsetIndex charset = TakeByte(data, size) % 14 - 2;
    const int html = TakeByte(data, size) & 1;
    const std::string text = TextOf(data, size);

    char* in = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(in, text.c_str(), text.size() + 1);
    // B writes no terminator: the decoded bytes alone must fit.
    const std::size_t bound = html != 0 ? 3 * text.size() : text.size();
    char* out = static_cast<char*>(std::malloc(bound + 1));

    const char* nextIn = nullptr;
    char* nextOut = nullptr;
    const int r = DecodeB(in, out, &nextIn, &nextOut, charset, html);

    FUZZ_CHECK(r == 0);
    FUZZ_CHECK(nextIn >= in && nextIn <= in + text.size());
    FUZZ_CHECK(nextOut >= out && nextOut <= out + bound);
    const std::size_t consumed = nextIn - in;
    const std::size_t written = nextOut - out;
    // Four characters give at most three bytes, each at most "&LT;" with HTML on.
    FUZZ_CHECK(written <= (html != 0 ? 4 : 1) * (consumed / 4 * 3 + consumed % 4));
    const std::string produced(out, written);
    FUZZ_CHECK(produced.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    if (html != 0) {
        FUZZ_CHECK(produced.find('<') == std::string::npos);
    }

    std::free(out);
    std::free(in);
    return 0;
}
