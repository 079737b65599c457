// The course both translators take through a message file: open both files, hand each
// header line to the translator until the empty line that ends the header block, copy
// the body byte for byte, close both files.
#pragma once

#include "translate/message_stream.h"
#include "translate/translators.h"

// Opens both files of a pass: 0, 5 when the input cannot be opened, 6 when the
// output cannot (the input is closed again).
ResultCode OpenPassFiles(MessageFiles& files, const char* inputPath, const char* outputPath);

// Flushes and closes both files of a pass: 0, or after a read, write or close error
// the status message and 5, 6 or 2.
ResultCode ClosePassFiles(MessageFiles& files, StatusReport* status);

// With `readHeaders`, each piece of a header line is read into `line` and handed to
// `header(out, piece)`; then `headersEnd(out, found)` runs once, `found` telling whether
// the empty line was read (it is not written: that is headersEnd's). An output error
// ends the header lines early. Without `readHeaders` the whole file is copied.
template <typename Header, typename HeadersEnd>
ResultCode RunMessagePass(const char* inputPath, const char* outputPath, StatusReport* status,
                          bool readHeaders, char* line, std::size_t lineSize, Header&& header,
                          HeadersEnd&& headersEnd) {
    MessageFiles& files = TranslationFiles();
    if (const ResultCode opened = OpenPassFiles(files, inputPath, outputPath); opened != Ok) {
        return opened;
    }
    if (readHeaders) {
        bool found = false;
        for (;;) {
            const LinePiece piece = ReadPiece(files.input, line, lineSize);
            if (piece.length == 0) {
                break;
            }
            // Only a piece that starts a physical line can be the empty line: after a
            // full piece, a line feed is the end of that long line.
            if (piece.startsLine && piece.length == 1 && line[0] == '\n') {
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
    CopyRest(files.input, files.output);
    return ClosePassFiles(files, status);
}
