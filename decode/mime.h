// The MIME structure of a message body as the body pass reads it (RFC 2045, 2046): what a
// header block's Content-Type and Content-Transfer-Encoding say of the text after it, and
// the boundary lines between the parts of a multipart body. Fixed room only: a header's
// two fields are gathered line by line as the block streams past, nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/body_charset.h"

// A boundary has 1 to 70 characters (RFC 2046, 5.1.1).
inline constexpr std::size_t kBoundaryMost = 70;

struct Boundary {
    std::uint8_t length;  // 0: none
    char text[kBoundaryMost];
};

// The Content-Type field's value is kept while it fits this room (its parameters with
// it: a real one has a few dozen bytes); a longer one makes the text no text.
inline constexpr std::size_t kMimeTypeRoom = 1024;
inline constexpr std::size_t kMimeEncodingRoom = 32;

// The two fields of one header block, gathered a line at a time: the message's own
// header lines as the header pass reads them, or a part's as the body pass does. The
// first of each field counts.
struct MimeFields {
    char type[kMimeTypeRoom];  // the Content-Type's value, its lines joined
    std::uint16_t typeLength;
    char encoding[kMimeEncodingRoom];  // the Content-Transfer-Encoding's value
    std::uint8_t encodingLength;
    bool typeSeen;
    bool encodingSeen;
    bool cut;             // a value outgrew its room
    std::uint8_t adding;  // the field the last line belongs to (0: neither)
};

void StartMimeFields(MimeFields& fields);

// Adds one header line, without its line end; `startsLine` false: it is the rest of a
// line longer than the piece before it.
void AddMimeLine(MimeFields& fields, const char* line, std::size_t length, bool startsLine);

// Adds every line of a header block (lines ending in CR LF or LF).
void AddMimeHeaderText(MimeFields& fields, const char* text, std::size_t length);

enum class MimeKind : std::uint8_t {
    Text,       // text/*, or no Content-Type (RFC 2045, 5.2: text/plain), unencoded
    Multipart,  // multipart/* with a boundary, unencoded: parts after boundary lines
    Message,    // message/rfc822, unencoded: a header block, then its own content
    Other,      // anything else, or encoded (base64, quoted-printable): left as it is
};

struct MimeHeader {
    MimeKind kind;
    BodyLabel label;    // Text: its charset parameter
    Boundary boundary;  // Multipart
};

// What the fields say; `labels`: charsets are found by the registry's labels too.
MimeHeader ReadMimeHeader(const MimeFields& fields, bool labels);

enum class BoundaryLine : std::uint8_t { No, Delimiter, Close };

// Whether the line `line` (`length` bytes, without its line end) is a delimiter line of
// `boundary`: "--", the boundary, "--" too for the close delimiter, then only blanks.
BoundaryLine MatchBoundaryLine(const char* line, std::size_t length, const Boundary& boundary);
