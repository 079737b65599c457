// Reading the MIME structure of a message being sent: its header fields, the media
// type and parameters of Content-Type and Content-Disposition (RFC 2045, 2183), the
// transfer encoding, and the tokens of a header value. Every function reads a range of
// bytes [p, end), which may hold NULs and line ends: a message file's header text as it
// lies in the input block.
#pragma once

#include <cstddef>

struct TextRange {
    const char* begin;
    const char* end;

    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
    bool empty() const { return begin == end; }
};

// The n characters of `word` (lower case) equal the range, ignoring ASCII case.
bool RangeIs(TextRange range, const char* word);

// One field of a header block: its first line and every continuation line.
struct HeaderField {
    const char* start;
    const char* end;       // just past the line end of its last line (or the block's end)
    TextRange name;        // empty when the first line holds no "name:" (a stray line)
    const char* value;     // just past the colon, or `start`
    const char* valueEnd;  // before the line end of its last line
};

// The field that starts at `line` (before `end`, the header block's end).
HeaderField FieldAt(const char* line, const char* end);

// Where the line at `p` ends (its CR LF or LF, or `end`), and just past that.
const char* LineEndIn(const char* p, const char* end);
const char* PastLineEnd(const char* p, const char* end);

// A line break inside a field's value: CR LF or LF followed by a blank (a fold).
std::size_t FoldAt(const char* p, const char* end);  // its length without the blank, or 0

// Skips blanks and folds.
const char* SkipBlanksAndFolds(const char* p, const char* end);
// Skips blanks, folds and comments (nested parentheses, quoted pairs).
const char* SkipCfws(const char* p, const char* end);
// The end of the comment that opens at `p` (past its ")"), or `end` when it is not closed.
const char* CommentEnd(const char* p, const char* end);
// The end of the quoted string that opens at `p` (past its closing quote), or `end`.
const char* QuotedEnd(const char* p, const char* end);

// RFC 2045's token characters: printable ASCII but the space and tspecials.
bool IsTokenChar(char c);
// The token at `p` (after no skipping), possibly empty.
TextRange TokenAt(const char* p, const char* end);

// "type/subtype" of a Content-Type value, or the disposition type of a
// Content-Disposition (subtype empty); `rest`: just past them, where parameters start.
struct MediaType {
    TextRange type;
    TextRange subtype;
    const char* rest;
};
MediaType ReadMediaType(const char* value, const char* end);

// One parameter after a media type (RFC 2045, 5.1; RFC 2231's forms too).
struct Parameter {
    const char* separator;  // its ";"
    const char* start;      // its attribute
    TextRange attribute;    // less any "*" and section number
    bool extended;          // attribute* or attribute*N*: charset'language'%XX text
    bool section;           // attribute*N or attribute*N*: a continuation
    TextRange value;        // a token, or a quoted string with its quotes
    bool quoted;
};

// The next parameter from `p` on (at a ";" or blanks before one); false at the value's
// end or at text that is no parameter. `p` moves past it.
bool NextParameter(const char*& p, const char* end, Parameter* parameter);

// Copies a parameter's value, its quotes and quoted pairs undone, folds removed, to
// `out`: its length, or more than `capacity` when it does not fit (then `out` holds the
// first `capacity` bytes).
std::size_t ValueText(const Parameter& parameter, char* out, std::size_t capacity);

enum class TransferEncoding : unsigned char { Identity, QuotedPrintable, Base64 };

// The encoding a Content-Transfer-Encoding value names: 7bit, 8bit, binary and anything
// unknown leave the bytes as they are.
TransferEncoding ReadTransferEncoding(const char* value, const char* end);

// An encoded word (RFC 2047) at `p`: "=?charset?Q?text?=" or with B; the charset may
// carry a language ("*en").
struct EncodedWord {
    TextRange charset;  // less any language
    TextRange label;    // the charset and language as written
    char encoding;      // 'Q' or 'B', as written
    TextRange text;
    const char* end;  // past "?="
};
// True when a whole encoded word starts at `p`; the word holds no blank, control or
// line end.
bool ReadEncodedWord(const char* p, const char* end, EncodedWord* word);
