// The course both translators take through a message file: open both files, hand each
// header line to the translator until the empty line that ends the header block, copy
// the body byte for byte, close both files.
#pragma once

#include <cstddef>

#include "translate/message_stream.h"
#include "translate/translators.h"

// Opens both files of a pass: 0, 5 when the input cannot be opened, 6 when the
// output cannot (the input is closed again).
ResultCode OpenPassFiles(MessageFiles& files, const char* inputPath, const char* outputPath);

// Opens the output of a pass whose input is open: 0, or 6 with the input closed again.
ResultCode OpenPassOutput(MessageFiles& files, const char* outputPath);

// Reads each piece of a header line (in place, see LinePiece) and hands it to
// `header(out, piece)` until the empty line that ends the header block; then
// `headersEnd(out, found)` runs once, `found` telling whether the empty line was read (it
// is not written: that is headersEnd's). An output error ends the header lines early.
template <typename Header, typename HeadersEnd>
void PassHeaderLines(MessageFiles& files, Header&& header, HeadersEnd&& headersEnd) {
    bool found = false;
    for (;;) {
        const LinePiece piece = ReadPiece(files.input);
        if (piece.length == 0) {
            break;
        }
        // Only a piece that starts a physical line can be the empty line: after a
        // full piece, a line feed is the end of that long line.
        if (piece.startsLine && piece.length == 1 && piece.text[0] == '\n') {
            found = true;
            break;
        }
        header(files.output, piece);
        if (files.output.error) {
            break;
        }
    }
    headersEnd(files.output, found);
}

// Copies the rest of the input byte for byte, then flushes and closes both files: 0,
// or after a read, write or close error the status message and 5, 6 or 2.
ResultCode FinishPass(MessageFiles& files, StatusReport* status);
