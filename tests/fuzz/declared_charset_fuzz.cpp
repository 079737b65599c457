// The charset a header block declares. Input: an options byte (bit i switches option i),
// then the header text up to its first NUL.
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/charsets.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

bool Listed(CharsetIndex r) {
    return (r >= 0 && r < kCharsetCount) || r == kUtf8Charset || r == -1 || r == -2 || r == -3 ||
           r == -4 || r == -5 || r == -6 || r == -8 || r == -9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetOptionsFromBits(TakeByte(data, size));
    const std::string text = TextOf(data, size);
    char* raw = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(raw, text.c_str(), text.size() + 1);

    ResetDeclaredCharset();
    const CharsetIndex r = DeclaredCharset(raw);
    FUZZ_CHECK(Listed(r));
    FUZZ_CHECK(r != -1);      // only a null text gives -1
    FUZZ_CHECK(text == raw);  // the caller's text is never changed

    if (r >= 0) {
        // A found charset names a listed entry inside a Content-Type line.
        const std::string lower = Lower(text);
        FUZZ_CHECK(lower.find("content-type") != std::string::npos);
        if (r == kUtf8Charset) {
            FUZZ_CHECK(OptionOn(kTranslateUtf8) && lower.find("utf-8") != std::string::npos);
        } else {
            FUZZ_CHECK(lower.find(Lower(CharsetTable[r].name)) != std::string::npos);
        }
        // Cached: the same answer without looking at any text.
        FUZZ_CHECK(DeclaredCharset(nullptr) == r);
    } else {
        // A failed lookup is not cached: without text the next one fails as such.
        FUZZ_CHECK(DeclaredCharset(nullptr) == -1);
        ResetDeclaredCharset();
        FUZZ_CHECK(DeclaredCharset(raw) == r);
    }

    std::free(raw);
    return 0;
}
