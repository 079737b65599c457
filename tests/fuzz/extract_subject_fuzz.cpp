// The subject taken from any raw header text (up to its first NUL): found exactly when
// a line starts with "Subject:", and then the unfolded value of that header.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "translate/translators.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Start of the first "Subject:" that begins the text or follows a line feed.
std::size_t FindSubjectHeader(const std::string& text) {
    for (std::size_t at = text.find("Subject:"); at != std::string::npos;
         at = text.find("Subject:", at + 1)) {
        if (at == 0 || text[at - 1] == '\n') {
            return at;
        }
    }
    return std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = TextOf(data, size);
    char* raw = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(raw, text.c_str(), text.size() + 1);

    char* subject = ExtractSubject(raw);
    FUZZ_CHECK(text == raw);
    const std::size_t at = FindSubjectHeader(text);
    FUZZ_CHECK((subject != nullptr) == (at != std::string::npos));
    if (subject == nullptr) {
        std::free(raw);
        return 0;
    }

    std::size_t v = at + 8;
    if (v < text.size() && text[v] == ' ') {
        ++v;
    }
    // The result is the value with each CR LF, CR or LF turned into one space; walk both
    // to find where the value stopped.
    const std::string got = subject;
    std::size_t i = v;
    for (const char c : got) {
        FUZZ_CHECK(i < text.size());
        if (text[i] == '\r' || text[i] == '\n') {
            FUZZ_CHECK(c == ' ');
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            FUZZ_CHECK(c == text[i]);
            ++i;
        }
    }
    // The value goes on over every continuation line: no line feed inside it is
    // followed by a letter, and it stops at the text's end, before its last line end,
    // or at a line feed followed by a letter.
    for (std::size_t k = v; k + 1 < i; ++k) {
        FUZZ_CHECK(!(text[k] == '\n' && IsLetter(text[k + 1])));
    }
    const std::string rest = text.substr(i);
    const bool stoppedAtHeader = rest.size() >= 2 && rest[0] == '\n' && IsLetter(rest[1]);
    // A CR before that line feed stays in the value: the walk took the pair as one.
    const bool stoppedAtHeaderAfterCr =
        i >= v + 2 && text.compare(i - 2, 2, "\r\n") == 0 && !rest.empty() && IsLetter(rest[0]);
    FUZZ_CHECK(rest.empty() || rest == "\n" || rest == "\r\n" || stoppedAtHeader ||
               stoppedAtHeaderAfterCr);

    std::free(subject);
    std::free(raw);
    return 0;
}
