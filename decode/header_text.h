// Finding things in the text of a header block: a header's name at the start of a line,
// and where a header field ends.
#pragma once

#include <cstddef>
#include <cstring>

#include "decode/ascii.h"

struct HeaderName {
    const char* at;  // the first occurrence that starts the text or follows a line feed, or null
    bool elsewhere;  // the name occurs somewhere, at a line start or not
};

// `name` (n characters) in the NUL-terminated `text`, ignoring ASCII case when asked;
// occurrences inside a line (such as "X-Subject:" for "Subject:") are passed over.
inline HeaderName FindHeaderName(const char* text, const char* name, std::size_t n,
                                 bool ignoreCase) {
    const char* const end = text + std::strlen(text);
    HeaderName found{nullptr, false};
    for (const char* p = text; p != nullptr && p < end; ++p) {
        p = ignoreCase ? FindIgnoringAsciiCase(p, end, name, n) : std::strstr(p, name);
        if (p == nullptr) {
            break;
        }
        found.elsewhere = true;
        if (p == text || p[-1] == '\n') {
            found.at = p;
            break;
        }
    }
    return found;
}

// Just past the line end at `end` (CR LF, or a lone LF or CR), or `end` at the text's end.
inline const char* AfterLineEnd(const char* end) {
    if (*end == '\r' && end[1] == '\n') {
        return end + 2;
    }
    return *end == '\0' ? end : end + 1;
}

// Where the header field whose first line starts at `line` ends: its first line and
// every continuation line after it (one that starts with a space or a TAB), up to the
// line end before the next line that does not continue it.
inline const char* HeaderFieldEnd(const char* line) {
    const char* end = line + std::strcspn(line, "\r\n");
    for (const char* next = AfterLineEnd(end); IsAsciiBlank(*next); next = AfterLineEnd(end)) {
        end = next + std::strcspn(next, "\r\n");
    }
    return end;
}
