// The charset a header block declares. Input: an options byte (bit 7: UTF-8 known), then
// the header text up to its first NUL.
#include <algorithm>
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
        // A found charset is a registry row, one of whose names stands inside the field.
        FUZZ_CHECK(lower.find("content-type") != std::string::npos);
        FUZZ_CHECK(r.charset != nullptr && r.charset->kind != CharsetKind::Unlisted);
        FUZZ_CHECK(utf8 || r.charset->kind != CharsetKind::Utf8);
        const auto named = [&lower](const char* name) {
            return lower.find(Lower(name)) != std::string::npos;
        };
        FUZZ_CHECK(std::any_of(r.charset->names.begin(), r.charset->names.end(), named));
    } else if (r.status == DeclaredStatus::NoContentType) {
        FUZZ_CHECK(lower.find("content-type") == std::string::npos);
    }
    // A translation reads the same answer, and keeps it once the text is gone.
    const MessageCharsets message = ReadMessage({true, true, utf8}, raw, HeaderStats{}).message;
    std::memset(raw, 0, text.size());
    FUZZ_CHECK(message.declared.status == r.status && message.declared.charset == r.charset);
    FUZZ_CHECK(message.unknownWords == (r.charset != nullptr ? r.charset : &kUnknown));

    std::free(raw);
    return 0;
}
