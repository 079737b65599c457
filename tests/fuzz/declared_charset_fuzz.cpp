// The charset a header block declares. Input: an options byte (bit 7: UTF-8 known; bit 1:
// the registry's labels count too, as while labels are repaired), then the header text
// up to its first NUL.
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
    const std::uint8_t options = TakeByte(data, size);
    const bool utf8 = SwitchesFromBits(options).utf8;
    const bool labels = (options & 2U) != 0;
    const std::string text = TextOf(data, size);
    char* raw = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(raw, text.c_str(), text.size() + 1);

    const DeclaredLookup r = DeclaredCharset(
        raw, {.ignoreCharset = false, .translate = true, .utf8 = utf8, .repairLabels = labels});
    FUZZ_CHECK(r.status != DeclaredStatus::NoHeaderText);  // only a null text gives it
    FUZZ_CHECK(text == raw);                               // the caller's text is never changed
    const std::string lower = Lower(text);
    if (r.status == DeclaredStatus::Found) {
        // A found charset is a registry row, one of whose names (or labels, when they
        // count) stands inside the field.
        FUZZ_CHECK(lower.find("content-type") != std::string::npos);
        FUZZ_CHECK(r.charset != nullptr && r.charset->kind != CharsetKind::Unlisted);
        FUZZ_CHECK(utf8 || r.charset->kind != CharsetKind::Utf8);
        const auto named = [&lower](const char* name) {
            return lower.find(Lower(name)) != std::string::npos;
        };
        const auto& names = r.charset->names;
        const auto& more = r.charset->labels;
        FUZZ_CHECK(std::any_of(names.begin(), names.end(), named) ||
                   (labels && std::any_of(more.begin(), more.end(), named)));
    } else if (r.status == DeclaredStatus::NoContentType) {
        FUZZ_CHECK(lower.find("content-type") == std::string::npos);
    }
    // A translation reads the same answer, and keeps it once the text is gone.
    const DecoderSwitches on{.ignoreCharset = true,
                             .translate = true,
                             .utf8 = utf8,
                             .raw = false,
                             .repairLabels = labels};
    // The decision alone: nothing weighed to overrule the declared charset.
    const MessageCharsets message = DecideMessage(on, raw, HeaderStats{}).message;
    std::memset(raw, 0, text.size());
    FUZZ_CHECK(message.declared.status == r.status && message.declared.charset == r.charset);
    // While labels are repaired, KOI8-R (and "UNKNOWN", read as KOI8-R) with KOI8-U's table.
    const Charset* unknown = r.charset != nullptr ? r.charset : &kUnknown;
    if (labels && (unknown == &kKoi8r || unknown == &kUnknown)) {
        unknown = &kKoi8u;
    }
    FUZZ_CHECK(message.unknownWords == unknown);

    std::free(raw);
    return 0;
}
