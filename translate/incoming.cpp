#include <algorithm>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"
#include "decode/byte_search.h"
#include "decode/scanner.h"
#include "settings/options.h"
#include "translate/message_stream.h"
#include "translate/translators.h"

namespace {

// Up to three output bytes per input byte ("&LT;" for a decoded '<' of a B group)
// and the terminator.
constexpr std::size_t kDecodedLineSize = 3 * (kLineBufferSize - 1) + 1;

char gVersion[10];
char gType[50];
char gSubtype[100];
ContentTypeRecord gOutputContentType = {28, gVersion, gType, gSubtype, 0, 0, 0};

void CopyTruncated(char* destination, std::size_t size, const char* source) {
    std::size_t n = 0;
    while (n + 1 < size && source[n] != '\0') {
        destination[n] = source[n];
        ++n;
    }
    destination[n] = '\0';
}

struct Prefix {
    const char* text;
    std::size_t length;
};
constexpr Prefix kContinuationPrefixes[] = {
    {"<BR>&nbsp;", 10},
    {"&nbsp;", 6},
    {" ", 1},
    {"\t", 1},
};

bool StartsWithIgnoringCase(const char* text, const Prefix& prefix) {
    for (std::size_t i = 0; i < prefix.length; ++i) {
        if (text[i] == '\0' || AsciiLower(text[i]) != AsciiLower(prefix.text[i])) {
            return false;
        }
    }
    return true;
}

// Without an "=?" the scanner would copy the text unchanged: no need to call it.
bool MayHoldEncodedWord(const char* text, std::size_t length) {
    const char* p = text;
    const char* const stop = text + length;
    while (p + 1 < stop) {
        p = byte_runs::FindByte(p, stop - 1, '=');
        if (p == stop - 1) {
            return false;
        }
        if (p[1] == '?') {
            return true;
        }
        ++p;
    }
    return false;
}

// Whether a NUL comes before the end of the piece's `length` bytes.
bool HoldsNul(const char* text, std::size_t length) {
    return byte_runs::FindByte(text, text + length, '\0') != text + length;
}

// Writes header text whose only line feed, if any, is its last byte (a piece ends at
// its first one, and decoding makes none), that one as CR LF: no search for others.
void WriteLine(MessageOutput& out, const char* text, std::size_t length) {
    if (length > 0 && text[length - 1] == '\n') {
        WriteBytes(out, text, length - 1);
        WriteBytes(out, "\r\n", 2);
    } else {
        WriteBytes(out, text, length);
    }
}

// Decodes one piece (from `start`, `length` bytes, NUL-terminated) and writes it;
// `startsLine`: it begins an output line. Returns whether a word was decoded.
bool WriteDecodedPiece(MessageOutput& out, const char* start, std::size_t length,
                       const char* rawHeaders, char* decoded, bool startsLine) {
    // A NUL inside the piece would end the text the scanner sees: write it as it is.
    if (!MayHoldEncodedWord(start, length) || HoldsNul(start, length)) {
        WriteLine(out, start, length);
        return false;
    }
    // Decoded straight into the output block when it has room (one copy less), with
    // one byte more for the CR of the line end; else into the line's own buffer.
    char* const room = ReserveBytes(out, DecodedSizeFor(length, 1) + 1);
    char* const text = room != nullptr ? room : decoded;
    // Decoding never yields a NUL (a decoded NUL becomes a space): the text ends at
    // the terminator, whose position the scanner returns.
    std::size_t end = 0;
    const int r = DecodeEncodedWordsN(start, length, text, 1, rawHeaders, 1, &end);
    const bool lineEnd = start[length - 1] == '\n';
    const bool keptEnd = end > 0 && text[end - 1] == '\n';
    // A line that decodes to nothing would read as the empty line that ends the
    // header block, and the header lines after it as the body: write it as it is.
    if (startsLine && lineEnd && end == (keptEnd ? 1U : 0U)) {
        WriteLine(out, start, length);
        return false;
    }
    if (room == nullptr) {
        WriteLine(out, text, end);
    } else if (keptEnd) {
        // Its only line feed is its last byte (see WriteLine): that one as CR LF.
        text[end - 1] = '\r';
        text[end] = '\n';
        CommitBytes(out, end + 1);
    } else {
        CommitBytes(out, end);
    }
    // An unclosed B word takes the line feed for whitespace: the line keeps its end.
    if (lineEnd && !keptEnd) {
        WriteLine(out, "\n", 1);
    }
    return r == kAllDecoded || r == kPartlyDecoded;
}

}  // namespace

ContentTypeRecord* OutputContentType() {
    return &gOutputContentType;
}

const char* SkipContinuationPrefixes(const char* line) {
    const char* p = line;
    for (;;) {
        // After every match the search starts again with the first prefix.
        const auto* match =
            std::find_if(std::begin(kContinuationPrefixes), std::end(kContinuationPrefixes),
                         [p](const Prefix& prefix) { return StartsWithIgnoringCase(p, prefix); });
        if (match == std::end(kContinuationPrefixes)) {
            return p;
        }
        p += match->length;
    }
}

ResultCode RunHeaderPass(const char* inputPath, const char* outputPath, const char* rawHeaders,
                         StatusReport* status, int* changedLines) {
    MessageFiles& files = TranslationFiles();
    MessageInput& in = files.input;
    MessageOutput& out = files.output;
    *changedLines = 0;
    if (const ResultCode opened = OpenPassFiles(files, inputPath, outputPath); opened != Ok) {
        return opened;
    }
    char line[kLineBufferSize];
    char decoded[kDecodedLineSize];
    int lineNumber = 0;
    const bool combine = OptionOn(kCombineMultiLines);
    for (;;) {
        const LinePiece piece = ReadPiece(in, line, sizeof line);
        if (piece.length == 0) {
            break;
        }
        // Only a piece that starts a physical line can be the empty line or a
        // continuation: the rest of a long line is neither.
        if (piece.startsLine && piece.length == 1 && line[0] == '\n') {
            WriteText(out, line, 1);
            break;
        }
        const char* start = line;
        if (combine && lineNumber > 0 && piece.startsLine && !HoldsNul(line, piece.length)) {
            const char* rest = SkipContinuationPrefixes(line);
            // Joining writes over the previous line end and relies on the text after
            // the prefixes to overwrite its line feed: a piece of nothing but
            // prefixes (at the end of the file) would leave that line feed behind.
            if (rest != line && *rest != '\0') {
                // Over the previous line's CR LF: a space, then this line's text.
                if (!MoveBack(out, 2)) {
                    break;
                }
                WriteBytes(out, " ", 1);
                if (out.error) {
                    break;
                }
                start = rest;
            }
        }
        const auto length = piece.length - static_cast<std::size_t>(start - line);
        if (WriteDecodedPiece(out, start, length, rawHeaders, decoded,
                              piece.startsLine && start == line)) {
            ++*changedLines;
        }
        if (out.error) {
            break;
        }
        ++lineNumber;
    }
    CopyRest(in, out);

    return ClosePassFiles(files, status);
}

ResultCode TranslateIncoming(const MessageFileRecord* input, MessageFileRecord* output,
                             StatusReport* status) {
    if (UpdateSubjectWindow(input, status) == OutOfResources) {
        return OutOfResources;
    }
    const ContentTypeRecord* type = input->contentType;
    if (type == nullptr || type->version == nullptr || type->type == nullptr ||
        type->subtype == nullptr) {
        return InvalidArgument;
    }
    const char* rawHeaders = input->headers != nullptr ? input->headers->rawHeaders : nullptr;
    int changedLines = 0;
    const ResultCode result =
        RunHeaderPass(input->path, output->path, rawHeaders, status, &changedLines);
    if (result != Ok) {
        return result;
    }
    if (changedLines == 0) {
        return NotTranslated;
    }
    CopyTruncated(gVersion, sizeof gVersion, type->version);
    CopyTruncated(gType, sizeof gType, type->type);
    CopyTruncated(gSubtype, sizeof gSubtype, type->subtype);
    output->contentType = &gOutputContentType;
    return Ok;
}
