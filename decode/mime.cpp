/*
 * Gathers the Content-Type and Content-Transfer-Encoding fields of a header into fixed buffers,
 * then works out from them what kind of part follows, its charset label and its boundary.
 * StartMimeFields comes first, then the lines through AddMimeLine or AddMimeHeaderText, and
 * ReadMimeHeader once all are in, so that folded fields are parsed whole. Between calls MimeFields
 * remembers which field a continuation belongs to and whether anything failed to fit.
 * MatchBoundaryLine then tests lines against a boundary read this way.
 */
#include "decode/mime.h"

#include <cstring>

#include "decode/ascii.h"
#include "decode/byte_runs.h"

namespace {

// The field that continuation lines are added to, kept in MimeFields::adding between calls; under
// kNeither they are dropped.
enum Adding : std::uint8_t { kNeither, kType, kEncoding };

constexpr char kContentType[] = "content-type";
constexpr char kTransferEncoding[] = "content-transfer-encoding";

// The value after the field name `name` and its colon (blanks allowed before it, as
// RFC 5322's obsolete syntax has them), or null when the line is another field.
const char* ValueOf(const char* line, const char* end, const char* name, std::size_t n) {
    if (end - line < static_cast<std::ptrdiff_t>(n) || !EqualIgnoringAsciiCase(line, name, n)) {
        return nullptr;
    }
    const char* p = line + n;
    while (p < end && IsAsciiBlank(*p)) {
        ++p;
    }
    // The colon must follow the name: "Content-Typed: x" stops at the "d" and gives null. An empty
    // value is not null, so such a field still counts as seen.
    return p < end && *p == ':' ? p + 1 : nullptr;
}

// Call only while a field is being added, since anything but kType goes to the encoding. What fits
// is copied: with 6 bytes of room, a piece of 10 adds 6 and sets `cut`, which both fields share.
// The buffers get no terminator; the lengths say what is valid.
void Append(MimeFields& f, const char* text, std::size_t length) {
    char* room = f.adding == kType ? f.type : f.encoding;
    const std::size_t size = f.adding == kType ? sizeof f.type : sizeof f.encoding;
    const std::size_t have = f.adding == kType ? f.typeLength : f.encodingLength;
    const std::size_t n = length <= size - have ? length : size - have;
    std::memcpy(room + have, text, n);
    f.cut = f.cut || n < length;
    if (f.adding == kType) {
        f.typeLength = static_cast<std::uint16_t>(have + n);
    } else {
        f.encodingLength = static_cast<std::uint8_t>(have + n);
    }
}

// A cursor over a field's value.
struct Value {
    const char* p;
    const char* end;
};

// Blanks, line ends and comments (RFC 5322, 3.2.2: parentheses, nested, with quoted pairs).
void SkipSpace(Value& v) {
    while (v.p < v.end) {
        if (IsAsciiBlank(*v.p) || *v.p == '\r' || *v.p == '\n') {
            ++v.p;
        } else if (*v.p == '(') {
            // The loop starts on the opening parenthesis itself, so "(a(b)c)" counts 1, 2, 1, 0
            // and ends after the last one. A comment left open runs to the end of the value.
            int depth = 0;
            for (; v.p < v.end; ++v.p) {
                if (*v.p == '\\' && v.end - v.p > 1) {
                    ++v.p;
                } else if (*v.p == '(') {
                    ++depth;
                } else if (*v.p == ')' && --depth == 0) {
                    ++v.p;
                    break;
                }
            }
        } else {
            return;
        }
    }
}

// RFC 2045's tspecials, blanks and controls end a token.
bool EndsToken(char c) {
    return IsAsciiControl(c) || c == ' ' || std::strchr("()<>@,;:\\\"/[]?=", c) != nullptr;
}

// Moves `v` past the token and returns a view into the same buffer. The token is empty, and `v`
// stays put, when a special character comes first, so callers must step over that themselves.
Value Token(Value& v) {
    const char* const start = v.p;
    while (v.p < v.end && !EndsToken(*v.p)) {
        ++v.p;
    }
    return {start, v.p};
}

bool Is(const Value& token, const char* word) {
    const std::size_t n = std::strlen(word);
    return static_cast<std::size_t>(token.end - token.p) == n &&
           EqualIgnoringAsciiCase(token.p, word, n);
}

// A parameter's value, a token or a quoted string (its quoted pairs resolved), into `out`
// (room for `size`): its length, or size + 1 when it does not fit.
std::size_t ParameterValue(Value& v, char* out, std::size_t size) {
    std::size_t n = 0;
    // Counts past `size` but stores only what fits, so a size of 0 reads over a value without
    // writing.
    const auto put = [&](char c) {
        if (n < size) {
            out[n] = c;
        }
        ++n;
    };
    if (v.p < v.end && *v.p == '"') {
        // Reads on to the closing quote even when `out` is full, so that a semicolon inside the
        // quotes is never taken for the next parameter.
        for (++v.p; v.p < v.end && *v.p != '"'; ++v.p) {
            if (*v.p == '\\' && v.end - v.p > 1) {
                ++v.p;
            }
            if (*v.p != '\r' && *v.p != '\n') {
                put(*v.p);
            }
        }
        v.p += v.p < v.end ? 1 : 0;
    } else {
        // Token moves `v` past the whole value at once, so the copy may stop early: with size 64,
        // a token of 70 characters ends it at n = 65.
        for (const Value t = Token(v); n <= size && t.p + n < t.end;) {
            put(t.p[n]);
        }
    }
    return n <= size ? n : size + 1;
}

}  // namespace

void StartMimeFields(MimeFields& fields) {
    fields.typeLength = 0;
    fields.encodingLength = 0;
    fields.typeSeen = false;
    fields.encodingSeen = false;
    fields.cut = false;
    fields.adding = kNeither;
}

void AddMimeLine(MimeFields& f, const char* line, std::size_t length, bool startsLine) {
    const char* const end = line + length;
    // A new line closes the field before it, and an empty one does too. The first field of each
    // name wins: a repeated one leaves `adding` at kNeither, so its continuations are dropped with
    // it.
    if (startsLine && (length == 0 || !IsAsciiBlank(line[0]))) {
        f.adding = kNeither;
        // Both names start with "content-": most lines are passed at their first letter.
        if (length == 0 || AsciiLower(line[0]) != 'c') {
            return;
        }
        const char* value = nullptr;
        if (!f.typeSeen && (value = ValueOf(line, end, kContentType, sizeof kContentType - 1))) {
            f.typeSeen = true;
            f.adding = kType;
        } else if (!f.encodingSeen &&
                   (value = ValueOf(line, end, kTransferEncoding, sizeof kTransferEncoding - 1))) {
            f.encodingSeen = true;
            f.adding = kEncoding;
        }
        if (value != nullptr) {
            Append(f, value, static_cast<std::size_t>(end - value));
        }
        return;
    }
    // A continuation line, or the rest of a long one.
    if (f.adding != kNeither) {
        // The blank that starts a continuation is kept and separates it from the text before; the
        // rest of a long line is joined on directly.
        Append(f, line, length);
    }
}

// The text must hold whole lines, because each piece is passed on as the start of a line.
void AddMimeHeaderText(MimeFields& fields, const char* text, std::size_t length) {
    const char* line = text;
    const char* const end = text + length;
    while (line < end) {
        const char* const lf = byte_runs::FindByte(line, end, '\n');
        const char* stop = lf;
        // A carriage return is removed only before a line feed; one that ends the text stays in
        // the line.
        if (stop > line && stop[-1] == '\r' && lf != end) {
            --stop;
        }
        AddMimeLine(fields, line, static_cast<std::size_t>(stop - line), true);
        line = lf == end ? end : lf + 1;
    }
}

MimeHeader ReadMimeHeader(const MimeFields& f, bool labels) {
    MimeHeader h{MimeKind::Text, {BodyLabelKind::None, nullptr}, {0, {}}};
    if (f.encodingSeen) {
        Value v{f.encoding, f.encoding + f.encodingLength};
        SkipSpace(v);
        const Value encoding = Token(v);
        // Anything but the identity encodings is still encoded in the file.
        if (f.cut || !(Is(encoding, "7bit") || Is(encoding, "8bit") || Is(encoding, "binary"))) {
            h.kind = MimeKind::Other;
            return h;
        }
    }
    if (!f.typeSeen) {
        return h;
    }
    // A cut field may have lost its charset or boundary, so it is not parsed at all.
    if (f.cut) {
        h.kind = MimeKind::Other;
        return h;
    }
    Value v{f.type, f.type + f.typeLength};
    SkipSpace(v);
    const Value type = Token(v);
    SkipSpace(v);
    if (v.p == v.end || *v.p != '/') {
        return h;  // no valid type: text/plain (RFC 2045, 5.2)
    }
    ++v.p;
    SkipSpace(v);
    const Value subtype = Token(v);
    bool boundary = false;
    bool charset = false;
    while (v.p < v.end) {
        SkipSpace(v);
        if (v.p == v.end) {
            break;
        }
        if (*v.p != ';') {
            ++v.p;  // a stray character: on to the next parameter
            continue;
        }
        ++v.p;
        SkipSpace(v);
        const Value name = Token(v);
        SkipSpace(v);
        // A name without "=" is passed over with the cursor left where it stopped: in "; x;
        // charset=utf-8" the second semicolon opens the charset parameter.
        if (v.p == v.end || *v.p != '=') {
            continue;
        }
        ++v.p;
        SkipSpace(v);
        if (Is(name, "charset") && !charset) {
            charset = true;
            char value[64];
            const std::size_t n = ParameterValue(v, value, sizeof value);
            h.label = n <= sizeof value ? BodyLabelOf(value, n, labels)
                                        : BodyLabel{BodyLabelKind::Unlisted, nullptr};
        } else if (Is(name, "boundary") && !boundary) {
            // A boundary that is too long gets length 0, which makes a multipart type Other below.
            // Later boundary parameters are read over.
            const std::size_t n = ParameterValue(v, h.boundary.text, sizeof h.boundary.text);
            boundary = true;
            h.boundary.length = n <= kBoundaryMost ? static_cast<std::uint8_t>(n) : 0;
        } else {
            char ignored[1];
            ParameterValue(v, ignored, 0);
        }
    }
    if (Is(type, "text")) {
        h.kind = MimeKind::Text;
    } else if (Is(type, "multipart")) {
        h.kind = h.boundary.length > 0 ? MimeKind::Multipart : MimeKind::Other;
    } else if (Is(type, "message") && Is(subtype, "rfc822")) {
        h.kind = MimeKind::Message;
    } else {
        h.kind = MimeKind::Other;
    }
    return h;
}

// For the boundary "ab", "--ab" is a delimiter, "--ab--" with or without blanks after it closes,
// and "--abc" is neither. An empty boundary is refused first, as it would match any line of two
// hyphens.
BoundaryLine MatchBoundaryLine(const char* line, std::size_t length, const Boundary& b) {
    if (b.length == 0 || length < 2U + b.length || line[0] != '-' || line[1] != '-' ||
        std::memcmp(line + 2, b.text, b.length) != 0) {
        return BoundaryLine::No;
    }
    const char* p = line + 2 + b.length;
    const char* const end = line + length;
    const bool close = end - p >= 2 && p[0] == '-' && p[1] == '-';
    p += close ? 2 : 0;
    while (p < end && IsAsciiBlank(*p)) {
        ++p;
    }
    if (p != end) {
        return BoundaryLine::No;
    }
    return close ? BoundaryLine::Close : BoundaryLine::Delimiter;
}
