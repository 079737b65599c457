/*
 * Picks header text apart in place: the results are ranges pointing into the caller's bytes, so
 * those bytes must outlive them, and only ValueText copies text out. FieldAt cuts one field off a
 * block, and its end is where the next field starts. A field's value up to valueEnd goes to
 * ReadMediaType, whose rest is the starting point for repeated NextParameter calls, and ValueText
 * then decodes a parameter's value. The scanners stop at the given end and keep no state between
 * calls, so unclosed or cut-off input ends a range early instead of running on.
 */
#include "decode/mime_fields.h"

#include <cstring>

#include "decode/ascii.h"
#include "decode/byte_runs.h"

namespace {

constexpr const char kTspecials[] = "()<>@,;:\\\"/[]?=";

bool IsTspecial(char c) {
    // strchr also finds the string's terminator, so without the first test a NUL byte would count
    // as a tspecial.
    return c != '\0' && std::strchr(kTspecials, c) != nullptr;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An attribute's characters: a token's, less the three RFC 2231 gives a meaning.
bool IsAttributeChar(char c) {
    return IsTokenChar(c) && c != '*' && c != '\'' && c != '%';
}

const char* SkipWhile(const char* p, const char* end, bool (*keep)(char)) {
    while (p < end && keep(*p)) {
        ++p;
    }
    return p;
}

}  // namespace

bool RangeIs(TextRange range, const char* word) {
    const std::size_t n = std::strlen(word);
    // The size is compared first, so the n bytes read lie inside the range and a mere prefix does
    // not match.
    return range.size() == n && EqualIgnoringAsciiCase(range.begin, word, n);
}

const char* LineEndIn(const char* p, const char* end) {
    const char* const lf = byte_runs::FindByte(p, end, '\n');
    if (lf == end) {
        return end;
    }
    // A CR right at p still counts as part of the line end, but one before p is not looked at.
    return lf > p && lf[-1] == '\r' ? lf - 1 : lf;
}

const char* PastLineEnd(const char* p, const char* end) {
    const char* const lf = byte_runs::FindByte(p, end, '\n');
    return lf == end ? end : lf + 1;
}

HeaderField FieldAt(const char* line, const char* end) {
    HeaderField field{line, PastLineEnd(line, end), {line, line}, line, nullptr};
    // A line that starts with a blank continues the field, so end moves on until a line starts
    // with something else or the block ends.
    while (field.end < end && IsAsciiBlank(*field.end)) {
        field.end = PastLineEnd(field.end, end);
    }
    field.valueEnd = field.end;
    if (field.valueEnd > line && field.valueEnd[-1] == '\n') {
        --field.valueEnd;
        if (field.valueEnd > line && field.valueEnd[-1] == '\r') {
            --field.valueEnd;
        }
    }
    // A name is printable ASCII up to the colon; blanks may stand before the colon.
    const char* p = line;
    // Bytes of 0x80 and above end the name whether char is signed (negative, so below the space)
    // or unsigned (above 0x7F).
    while (p<field.valueEnd&& * p> ' ' && *p < 0x7F && *p != ':') {
        ++p;
    }
    const char* const nameEnd = p;
    while (p < field.valueEnd && IsAsciiBlank(*p)) {
        ++p;
    }
    if (nameEnd > line && p < field.valueEnd && *p == ':') {
        field.name = {line, nameEnd};
        field.value = p + 1;
    } else {
        field.value = line;
    }
    return field;
}

// The blank after the break is not counted, so a caller that skips the fold keeps it: "a", CR LF,
// " b" reads as "a b".
std::size_t FoldAt(const char* p, const char* end) {
    const std::ptrdiff_t left = end - p;
    if (left >= 2 && p[0] == '\n' && IsAsciiBlank(p[1])) {
        return 1;
    }
    if (left >= 3 && p[0] == '\r' && p[1] == '\n' && IsAsciiBlank(p[2])) {
        return 2;
    }
    return 0;
}

const char* SkipBlanksAndFolds(const char* p, const char* end) {
    while (p < end) {
        if (IsAsciiBlank(*p)) {
            ++p;
        } else if (const std::size_t fold = FoldAt(p, end); fold != 0) {
            p += fold;
        } else {
            break;
        }
    }
    return p;
}

// p must stand on the opening parenthesis, which takes depth to 1. In "(a(b)c)" depth goes 1, 2,
// 1, 0, and the last step returns.
const char* CommentEnd(const char* p, const char* end) {
    int depth = 0;
    while (p < end) {
        if (*p == '\\') {
            // A backslash hides the next byte from the depth count; as the last byte it moves p by
            // one only, so p never passes end.
            p += end - p >= 2 ? 2 : 1;
            continue;
        }
        if (*p == '(') {
            ++depth;
        } else if (*p == ')' && --depth == 0) {
            return p + 1;
        }
        ++p;
    }
    return end;
}

const char* QuotedEnd(const char* p, const char* end) {
    for (++p; p < end; ++p) {
        if (*p == '\\') {
            if (end - p < 2) {
                return end;
            }
            ++p;
        } else if (*p == '"') {
            return p + 1;
        }
    }
    return end;
}

const char* SkipCfws(const char* p, const char* end) {
    for (;;) {
        p = SkipBlanksAndFolds(p, end);
        if (p < end && *p == '(') {
            p = CommentEnd(p, end);
        } else {
            return p;
        }
    }
}

bool IsTokenChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b > ' ' && b < 0x7F && !IsTspecial(c);
}

TextRange TokenAt(const char* p, const char* end) {
    // Bytes of 0x80 and above are taken in: a raw 8-bit value is still one value.
    const char* q = p;
    // Only the token test rejects bytes of 0x80 and above, hence the second condition.
    while (q < end && (IsTokenChar(*q) || static_cast<unsigned char>(*q) >= 0x80)) {
        ++q;
    }
    return {p, q};
}

MediaType ReadMediaType(const char* value, const char* end) {
    const char* p = SkipCfws(value, end);
    MediaType type{TokenAt(p, end), {p, p}, p};
    p = SkipCfws(type.type.end, end);
    if (p < end && *p == '/') {
        p = SkipCfws(p + 1, end);
        type.subtype = TokenAt(p, end);
        p = type.subtype.end;
    }
    type.rest = p;
    return type;
}

// On false neither p nor the output parameter is changed, so the caller can still see where
// parsing stopped.
bool NextParameter(const char*& p, const char* end, Parameter* parameter) {
    const char* q = SkipCfws(p, end);
    const char* separator = nullptr;
    while (q < end && *q == ';') {  // empty parameters (";;") are passed over
        // After ";;" the separator is the last semicolon, the one directly before the attribute.
        separator = q;
        q = SkipCfws(q + 1, end);
    }
    if (separator == nullptr || q >= end) {
        return false;
    }
    Parameter found{separator, q, {q, SkipWhile(q, end, IsAttributeChar)}, false, false, {}, false};
    if (found.attribute.empty()) {
        return false;
    }
    q = found.attribute.end;
    // "name*0" sets section, "name*0*" sets section and extended, and "name*" sets extended alone.
    // The digits themselves are not kept, but lie between the attribute's end and the "=".
    if (q < end && *q == '*') {
        const char* const digits = q + 1;
        q = SkipWhile(digits, end, IsDigit);
        found.section = q > digits;
        if (q < end && *q == '*') {
            found.extended = true;
            ++q;
        } else if (!found.section) {
            found.extended = true;  // "attribute*" alone
        }
    }
    q = SkipCfws(q, end);
    if (q >= end || *q != '=') {
        return false;
    }
    // Comments are not skipped here: a parenthesis after the "=" begins the value.
    q = SkipBlanksAndFolds(q + 1, end);
    if (q < end && *q == '"') {
        found.value = {q, QuotedEnd(q, end)};
        found.quoted = true;
    } else {
        const char* v = q;
        // Looser than a token: "/", "=" and 8-bit bytes stay in the value, so unquoted "a/b=c" is
        // one value. It may also be empty, as in "charset=;", and the parameter still counts.
        while (v<end&& static_cast<unsigned char>(*v)> ' ' && *v != ';' && *v != '"' &&
               *v != 0x7F) {
            ++v;
        }
        found.value = {q, v};
    }
    *parameter = found;
    p = found.value.end;
    return true;
}

// No terminator is written; the caller must use the returned length, after comparing it with
// capacity.
std::size_t ValueText(const Parameter& parameter, char* out, std::size_t capacity) {
    const char* p = parameter.value.begin;
    const char* end = parameter.value.end;
    if (parameter.quoted) {
        ++p;
        if (end > p && end[-1] == '"') {
            --end;
        }
    }
    std::size_t n = 0;
    while (p < end) {
        if (const std::size_t fold = FoldAt(p, end); fold != 0) {
            p += fold;
            continue;
        }
        // The backslash is dropped and the byte after it copied as is, so the quoted value "a\"b"
        // gives the three characters a"b.
        if (parameter.quoted && *p == '\\' && end - p >= 2) {
            ++p;
        }
        if (n < capacity) {
            out[n] = *p;
        }
        // Counts past capacity too, which is how the caller learns the full length needed.
        ++n;
        ++p;
    }
    return n;
}

TransferEncoding ReadTransferEncoding(const char* value, const char* end) {
    // The token ends at a tspecial or blank, so "base64;" still names Base64 while "base64x" falls
    // through to Identity.
    const TextRange token = TokenAt(SkipCfws(value, end), end);
    if (RangeIs(token, "quoted-printable")) {
        return TransferEncoding::QuotedPrintable;
    }
    return RangeIs(token, "base64") ? TransferEncoding::Base64 : TransferEncoding::Identity;
}

bool ReadEncodedWord(const char* p, const char* end, EncodedWord* word) {
    // A word's characters: printable ASCII.
    const auto printable = [](char c) { return c > ' ' && c < 0x7F; };
    if (end - p < 8 || p[0] != '=' || p[1] != '?') {
        return false;
    }
    const char* q = p + 2;
    while (q < end && printable(*q) && *q != '?') {
        ++q;
    }
    const TextRange label{p + 2, q};
    if (label.empty() || end - q < 5 || *q != '?') {
        return false;
    }
    // Either case is accepted and stored as a capital; a letter that is neither gets 'B' here but
    // is rejected by the next test.
    const char letter = static_cast<char>(AsciiLower(q[1]) == 'q' ? 'Q' : 'B');
    if ((AsciiLower(q[1]) != 'q' && AsciiLower(q[1]) != 'b') || q[2] != '?') {
        return false;
    }
    const char* const text = q + 3;
    for (q = text; end - q >= 2; ++q) {
        // A "?" without "=" after it is ordinary text, so the scan goes on.
        if (q[0] == '?' && q[1] == '=') {
            const char* star =
                static_cast<const char*>(std::memchr(label.begin, '*', label.size()));
            *word = {
                {label.begin, star != nullptr ? star : label.end}, label, letter, {text, q}, q + 2};
            // A label such as "*en" has a language but no charset and is refused, though the
            // output word has been filled by then.
            return word->charset.size() > 0;
        }
        if (!printable(*q)) {
            return false;
        }
    }
    return false;
}
