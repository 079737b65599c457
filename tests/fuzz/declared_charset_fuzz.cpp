// The charset a header block declares. Input: an options byte (bit 7: UTF-8 known), then
// the header text up to its first NUL.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool utf8 = SwitchesFromBits(TakeByte(data, size)).utf8;
    const std::string text = TextOf(data, size);
    char* raw = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(raw, text.c_str(), text.size() + 1);

    const DeclaredLookup r = DeclaredCharset(raw, utf8);
    FUZZ_CHECK(r.status != DeclaredStatus::NoHeaderText);  // only a null text gives it
    FUZZ_CHECK(text == raw);                               // the caller's text is never changed
    const std::string lower = Lower(text);
    if (r.status == DeclaredStatus::Found) {
        // A found charset names a listed entry inside a Content-Type line.
        FUZZ_CHECK(lower.find("content-type") != std::string::npos);
        if (r.charset.kind == CharsetKind::Utf8) {
            FUZZ_CHECK(utf8 && lower.find("utf-8") != std::string::npos);
        } else {
            FUZZ_CHECK(r.charset.kind == CharsetKind::Listed && r.charset.entry >= 0 &&
                       r.charset.entry < kCharsetCount);
            FUZZ_CHECK(lower.find(Lower(CharsetTable[r.charset.entry].name)) != std::string::npos);
        }
    } else if (r.status == DeclaredStatus::NoContentType) {
        FUZZ_CHECK(lower.find("content-type") == std::string::npos);
    }
    // A translation's decoder gives the same answer, and again without reading the text.
    HeaderDecoder decoder = MakeHeaderDecoder({true, true, utf8}, raw);
    const DeclaredLookup first = DeclaredCharsetOf(decoder);
    std::memset(raw, 0, text.size());
    const DeclaredLookup again = DeclaredCharsetOf(decoder);
    FUZZ_CHECK(first.status == r.status && again.status == r.status);
    FUZZ_CHECK(r.status != DeclaredStatus::Found ||
               (first.charset.kind == r.charset.kind && first.charset.entry == r.charset.entry &&
                again.charset.kind == r.charset.kind && again.charset.entry == r.charset.entry));

    std::free(raw);
    return 0;
}
