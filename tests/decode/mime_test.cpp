// What a header block says of the text after it, and the boundary lines of a multipart
// body, as the body pass reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decode/charsets.h"
#include "decode/mime.h"

namespace {

// Feeds the whole header to a fresh MimeFields in one call, line breaks included, and returns what
// ReadMimeHeader makes of it. The fields are gone when this returns, so the result must not point
// into them: callers read its boundary afterwards. With `labels` true a mailer's label such as
// cp1251 is found as windows-1251; with false the same label is Unlisted.
MimeHeader Read(const std::string& header, bool labels = true) {
    MimeFields fields;
    StartMimeFields(fields);
    AddMimeHeaderText(fields, header.data(), header.size());
    return ReadMimeHeader(fields, labels);
}

// `value` with a parameter added that makes it `length` bytes long.
std::string PaddedParameter(const std::string& value, std::size_t length) {
    // The blank after the colon counts towards a field's room, so a caller that wants the field
    // exactly full asks for one byte less than the room.
    const std::string start = value + "; x=\"";
    // The closing quote takes the last byte, hence the 1 subtracted. For "text/plain;
    // charset=koi8-r" (26 bytes) `start` is 31 bytes, so a length of 40 gives 8 x's and the quote.
    // `length` must be greater than start.size(): otherwise the unsigned subtraction wraps round
    // and the string constructor throws.
    return start + std::string(length - start.size() - 1, 'x') + "\"";
}

// Goes by the stored length and needs no terminator after the text. A length of 0 gives the empty
// string that rows without a boundary expect.
std::string BoundaryOf(const MimeHeader& h) {
    return std::string(h.boundary.text, h.boundary.length);
}

// Each row is a header block of its own, read with label repair on. The kind is settled by the
// type, the transfer encoding and whether the values fit, so a row with a good koi8-r label still
// expects Other when its encoding is base64.
TEST(MimeHeader, TheTypeTheCharsetAndTheBoundary) {
    // A row below keeps a pointer into this string, so it has to outlive the table. The row after
    // that one spells out 71 characters and expects them to be refused, so the two agree only
    // while kBoundaryMost is below 71.
    const std::string longest(kBoundaryMost, 'b');
    const struct {
        const char* why;
        std::string header;
        // Multipart is expected only with a usable boundary; a missing or overlong one makes the
        // row Other.
        MimeKind kind;
        const Charset* charset;  // a Known label's row, else null
        // Compared only where the kind read is Text; in the other rows None merely fills the
        // place.
        BodyLabelKind label;
        // The boundary as body lines carry it, with the quotes and backslashes of a quoted value
        // removed: a\"b in the header is a"b here. Empty where there is none.
        const char* boundary;
    } rows[] = {
        {"no Content-Type: text/plain", "Subject: x\r\n", MimeKind::Text, nullptr,
         BodyLabelKind::None, ""},
        {"a plain charset", "Content-Type: text/plain; charset=koi8-r\r\n", MimeKind::Text, &kKoi8r,
         BodyLabelKind::Known, ""},
        {"quoted, any case, folded onto the next line",
         "content-type: Text/HTML;\r\n\tCHARSET=\"UTF-8\"\r\n", MimeKind::Text, &kUtf8,
         BodyLabelKind::Known, ""},
        {"html has a charset here, unlike the header block's declared charset",
         "Content-Type: text/html; charset=windows-1251\r\n", MimeKind::Text, &kWindows1251,
         BodyLabelKind::Known, ""},
        {"a comment and blanks around the parts",
         "Content-Type: text/plain (the text) ; charset = cp866 ; format=flowed\r\n",
         MimeKind::Text, &kCp866, BodyLabelKind::Known, ""},
        {"a comment inside a comment",
         "Content-Type: text/plain (the (plain) text; charset=utf-8) ; charset=cp866\r\n",
         MimeKind::Text, &kCp866, BodyLabelKind::Known, ""},
        {"a mailer's label, found while labels are repaired",
         "Content-Type: text/plain; charset=cp1251\r\n", MimeKind::Text, &kWindows1251,
         BodyLabelKind::Known, ""},
        {"a parameter's value is not its name",
         "Content-Type: text/plain; name=\"charset=koi8-r\"\r\n", MimeKind::Text, nullptr,
         BodyLabelKind::None, ""},
        {"us-ascii says nothing of 8-bit text", "Content-Type: text/plain; charset=us-ascii\r\n",
         MimeKind::Text, nullptr, BodyLabelKind::None, ""},
        {"unknown-8bit neither", "Content-Type: text/plain; charset=Unknown-8bit\r\n",
         MimeKind::Text, nullptr, BodyLabelKind::None, ""},
        {"a charset the plug-in does not know", "Content-Type: text/plain; charset=gb2312\r\n",
         MimeKind::Text, nullptr, BodyLabelKind::Unlisted, ""},
        {"multipart with its boundary, quoted",
         "Content-Type: multipart/alternative;\r\n boundary=\"----=_Part_1 a\\\"b\"\r\n",
         MimeKind::Multipart, nullptr, BodyLabelKind::None, "----=_Part_1 a\"b"},
        {"multipart, the boundary a token", "Content-Type: multipart/mixed; boundary=XyZ\r\n",
         MimeKind::Multipart, nullptr, BodyLabelKind::None, "XyZ"},
        {"multipart without a boundary is no text", "Content-Type: multipart/mixed\r\n",
         MimeKind::Other, nullptr, BodyLabelKind::None, ""},
        {"a boundary of 70 characters",
         "Content-Type: multipart/mixed; boundary=" + longest + "\r\n", MimeKind::Multipart,
         nullptr, BodyLabelKind::None, longest.c_str()},
        {"a boundary longer than 70 characters",
         "Content-Type: multipart/mixed; boundary=" + std::string(71, 'b') + "\r\n",
         MimeKind::Other, nullptr, BodyLabelKind::None, ""},
        {"a forwarded message", "Content-Type: message/rfc822\r\n", MimeKind::Message, nullptr,
         BodyLabelKind::None, ""},
        {"not text", "Content-Type: application/pdf; name=\"a.pdf\"\r\n", MimeKind::Other, nullptr,
         BodyLabelKind::None, ""},
        {"no valid type: text/plain", "Content-Type: garbage\r\n", MimeKind::Text, nullptr,
         BodyLabelKind::None, ""},
        {"the first Content-Type counts",
         "Content-Type: text/plain; charset=koi8-r\r\nContent-Type: application/pdf\r\n",
         MimeKind::Text, &kKoi8r, BodyLabelKind::Known, ""},
        {"X-Content-Type is another field", "X-Content-Type: application/pdf\r\n", MimeKind::Text,
         nullptr, BodyLabelKind::None, ""},
        // Content-Transfer-Encoding: only the identity encodings leave text in the file.
        {"8bit", "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: 8BIT\r\n",
         MimeKind::Text, &kKoi8r, BodyLabelKind::Known, ""},
        {"binary",
         "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: binary\r\n",
         MimeKind::Text, &kKoi8r, BodyLabelKind::Known, ""},
        {"base64",
         "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: base64\r\n",
         MimeKind::Other, nullptr, BodyLabelKind::None, ""},
        {"quoted-printable without a Content-Type",
         "Content-Transfer-Encoding: quoted-printable\r\n", MimeKind::Other, nullptr,
         BodyLabelKind::None, ""},
        {"an encoding the plug-in does not know", "Content-Transfer-Encoding: x-uuencode\r\n",
         MimeKind::Other, nullptr, BodyLabelKind::None, ""},
        // The value (from the blank after the colon) filling its room, and a byte more.
        {"a Content-Type that fills its room",
         "Content-Type: " + PaddedParameter("text/plain; charset=koi8-r", kMimeTypeRoom - 1) +
             "\r\n",
         MimeKind::Text, &kKoi8r, BodyLabelKind::Known, ""},
        {"a Content-Type a byte longer than its room",
         "Content-Type: " + PaddedParameter("text/plain; charset=koi8-r", kMimeTypeRoom) + "\r\n",
         MimeKind::Other, nullptr, BodyLabelKind::None, ""},
        {"a Content-Transfer-Encoding that fills its room",
         "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: 8bit" +
             std::string(kMimeEncodingRoom - 5, ' ') + "\r\n",
         MimeKind::Text, &kKoi8r, BodyLabelKind::Known, ""},
        {"a Content-Transfer-Encoding a byte longer than its room",
         "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: 8bit" +
             std::string(kMimeEncodingRoom - 4, ' ') + "\r\n",
         MimeKind::Other, nullptr, BodyLabelKind::None, ""},
        {"the same without a Content-Type",
         "Content-Transfer-Encoding: 8bit" + std::string(kMimeEncodingRoom - 4, ' ') + "\r\n",
         MimeKind::Other, nullptr, BodyLabelKind::None, ""},
        {"a Content-Type longer than its room is no text",
         "Content-Type: text/plain; charset=koi8-r; x=\"" + std::string(kMimeTypeRoom, 'x') +
             "\"\r\n",
         MimeKind::Other, nullptr, BodyLabelKind::None, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const MimeHeader h = Read(row.header);
        EXPECT_EQ(h.kind, row.kind);
        // The label describes text, so nothing is asked of it for other kinds.
        if (h.kind == MimeKind::Text) {
            EXPECT_EQ(h.label.kind, row.label);
            EXPECT_EQ(h.label.charset, row.charset);
        }
        // Checked for every kind, so a refused boundary of 71 characters must leave nothing
        // behind, not its first 70.
        EXPECT_EQ(BoundaryOf(h), row.boundary);
    }
    // Labels are found by the registry's own names only, as while labels are taken at their
    // word.
    EXPECT_EQ(Read("Content-Type: text/plain; charset=cp1251\r\n", false).label.kind,
              BodyLabelKind::Unlisted);
}

TEST(MimeHeader, LinesInPiecesAsTheHeaderPassReadsThem) {
    // A Content-Type line longer than a piece, its rest a piece that starts no line; and a
    // header line that merely starts with a blank continues the field before it.
    MimeFields fields;
    // Has to come before the first AddMimeLine, which adds to what the fields already hold.
    StartMimeFields(fields);
    // The cut falls inside the parameter's name: "bou" and "ndary" make "boundary" only if the
    // pieces are joined with nothing between them.
    const std::string first = "Content-Type: multipart/mixed; bou";
    const std::string rest = "ndary=\"long-boundary\"";
    // The last argument says whether the piece starts a header line. Unlike the text given to
    // Read, these pieces carry no line breaks, so that flag alone tells a new line from the rest
    // of one.
    AddMimeLine(fields, first.data(), first.size(), true);
    AddMimeLine(fields, rest.data(), rest.size(), false);
    const std::string other = "Subject: boundary=\"not-this\"";
    // Starts a line, and so ends the Content-Type value; the boundary= in this subject must not be
    // taken for a parameter.
    AddMimeLine(fields, other.data(), other.size(), true);
    EXPECT_EQ(BoundaryOf(ReadMimeHeader(fields, true)), "long-boundary");
}

// The dashes must be the line's first two bytes and the boundary must follow at once. What comes
// next decides: nothing or blanks make a Delimiter, two more dashes with or without blanks a
// Close, anything else No. After "--=_a" the line "--=_a-" has a single dash left, which is
// neither.
TEST(MimeBoundary, DelimiterAndCloseLines) {
    Boundary b{};
    std::memcpy(b.text, "=_a", 3);
    // Must match the bytes copied above, as the text is measured by this and not by a terminator.
    b.length = 3;
    const struct {
        // Given without its line break, so the length passed below covers the line's own text
        // only.
        const char* line;
        BoundaryLine kind;
    } rows[] = {
        {"--=_a", BoundaryLine::Delimiter},
        {"--=_a  \t", BoundaryLine::Delimiter},  // transport padding
        {"--=_a--", BoundaryLine::Close},
        {"--=_a-- ", BoundaryLine::Close},
        {"--=_ab", BoundaryLine::No},  // another boundary that starts alike
        {"--=_a-", BoundaryLine::No},
        {"-- ", BoundaryLine::No},  // a signature's delimiter
        {"--=_", BoundaryLine::No},
        {"=_a", BoundaryLine::No},
        {" --=_a", BoundaryLine::No},
    };
    for (const auto& row : rows) {
        // The line is printed on failure because the rows have no other name.
        EXPECT_EQ(MatchBoundaryLine(row.line, std::strlen(row.line), b), row.kind) << row.line;
    }
}

}  // namespace
