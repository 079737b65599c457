#include <algorithm>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/scanner.h"
#include "settings/options.h"
#include "translate/message_pass.h"

namespace {

char OutputVersion[10];
char OutputType[50];
char OutputSubtype[100];
ContentTypeRecord OutputContentTypeRecord = {28, OutputVersion, OutputType, OutputSubtype, 0, 0, 0};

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

bool StartsWith(const char* text, const Prefix& prefix) {
    // The text is NUL-terminated: a shorter text differs at its terminator.
    return strnlen(text, prefix.length) == prefix.length &&
           EqualIgnoringAsciiCase(text, prefix.text, prefix.length);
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

// The header pass's state between pieces.
struct HeaderPass {
    HeaderDecoder& decoder;
    const bool combine;  // CombineMultiLines
    int changedLines;
    // The last piece's line end is not written yet: the next piece may be joined to it.
    bool lineEndOwed;
};

// What goes before a piece: the previous line's end, a joining space, or nothing.
struct Lead {
    const char* text;
    std::size_t length;
};

// Room for the lead and `length` bytes after it, the lead written; null after a write
// error (the block always has room for a line once flushed).
char* ReserveAfter(MessageOutput& out, const Lead& lead, std::size_t length) {
    char* const room = ReserveBytes(out, lead.length + length);
    if (room != nullptr) {
        std::memcpy(room, lead.text, lead.length);
    }
    return room;
}

// Decodes one piece (from `start`, `length` > 0 bytes, NUL-terminated) and writes it
// after its lead, without its own line end; `startsLine`: it begins an output line.
// Returns whether a word was decoded.
bool WritePiece(HeaderPass& pass, MessageOutput& out, const Lead& lead, const char* start,
                std::size_t length, bool startsLine) {
    // A piece ends at its first line feed: the text before it holds none.
    const std::size_t text = start[length - 1] == '\n' ? length - 1 : length;
    // A NUL inside the piece would end the text the scanner sees: written as it is.
    const bool plain = !MayHoldEncodedWord(start, length) || HoldsNul(start, length);
    char* const room = ReserveAfter(out, lead, plain ? text : DecodedSizeFor(length, true));
    if (room == nullptr) {
        return false;
    }
    char* const decoded = room + lead.length;
    if (plain) {
        byte_runs::Copy(decoded, start, text);
        CommitBytes(out, lead.length + text);
        return false;
    }
    // Decoding never yields a line feed (a decoded one becomes a space): only the
    // source's own can end the output, unless an unclosed B word took it for
    // whitespace. Either way the line end is the source's.
    const ScanResult r = DecodeEncodedWords(pass.decoder, kHeaderLineMode, start, length, decoded);
    std::size_t decodedText =
        r.length > 0 && decoded[r.length - 1] == '\n' ? r.length - 1 : r.length;
    // A line that decodes to nothing would read as the empty line that ends the
    // header block, and the header lines after it as the body: written as it is.
    const bool asItIs = startsLine && text < length && decodedText == 0;
    if (asItIs) {
        byte_runs::Copy(decoded, start, text);
        decodedText = text;
    }
    CommitBytes(out, lead.length + decodedText);
    return !asItIs && SomethingDecoded(r.result);
}

void PassPiece(HeaderPass& pass, MessageOutput& out, const char* line, const LinePiece& piece) {
    static constexpr Lead kNoLead{"", 0};
    static constexpr Lead kLineEnd{"\r\n", 2};
    static constexpr Lead kJoin{" ", 1};
    const char* start = line;
    Lead lead = kNoLead;
    if (pass.lineEndOwed) {
        // Joining folded lines: the continuation's prefixes become one space in place of
        // the line end. A piece of nothing but prefixes (at the end of the file) has no
        // line end to give the joined line: it is not joined.
        const char* rest =
            pass.combine && !HoldsNul(line, piece.length) ? SkipContinuationPrefixes(line) : line;
        const bool joined = rest != line && *rest != '\0';
        lead = joined ? kJoin : kLineEnd;
        start = joined ? rest : line;
    }
    const auto length = piece.length - static_cast<std::size_t>(start - line);
    if (WritePiece(pass, out, lead, start, length, piece.startsLine && start == line)) {
        ++pass.changedLines;
    }
    pass.lineEndOwed = line[piece.length - 1] == '\n';
}

}  // namespace

ContentTypeRecord* OutputContentType() {
    return &OutputContentTypeRecord;
}

const char* SkipContinuationPrefixes(const char* line) {
    const char* p = line;
    for (;;) {
        // After every match the search starts again with the first prefix.
        const auto* match =
            std::find_if(std::begin(kContinuationPrefixes), std::end(kContinuationPrefixes),
                         [p](const Prefix& prefix) { return StartsWith(p, prefix); });
        if (match == std::end(kContinuationPrefixes)) {
            return p;
        }
        p += match->length;
    }
}

HeaderDecoder DecoderForMessage(const char* rawHeaders) {
    return MakeHeaderDecoder(
        {OptionOn(kIgnoreCharSet), OptionOn(kTranslateHeaders), OptionOn(kTranslateUtf8)},
        rawHeaders);
}

ResultCode RunHeaderPass(const char* inputPath, const char* outputPath, HeaderDecoder& decoder,
                         StatusReport* status, int* changedLines) {
    char line[kLineBufferSize];
    HeaderPass pass{decoder, OptionOn(kCombineMultiLines), 0, false};
    const ResultCode result = RunMessagePass(
        inputPath, outputPath, status, true, line, sizeof line,
        [&pass, &line](MessageOutput& out, const LinePiece& piece) {
            PassPiece(pass, out, line, piece);
        },
        [&pass](MessageOutput& out, bool found) {
            if (pass.lineEndOwed) {
                WriteBytes(out, "\r\n", 2);
            }
            if (found) {
                WriteBytes(out, "\r\n", 2);
            }
        });
    *changedLines = pass.changedLines;
    return result;
}

ResultCode TranslateIncoming(const MessageFileRecord* input, MessageFileRecord* output,
                             StatusReport* status) {
    const char* rawHeaders = input->headers != nullptr ? input->headers->rawHeaders : nullptr;
    HeaderDecoder decoder = DecoderForMessage(rawHeaders);
    if (UpdateSubjectWindow(input, decoder, status) == OutOfResources) {
        return OutOfResources;
    }
    const ContentTypeRecord* type = input->contentType;
    if (type == nullptr || type->version == nullptr || type->type == nullptr ||
        type->subtype == nullptr) {
        return InvalidArgument;
    }
    int changedLines = 0;
    const ResultCode result =
        RunHeaderPass(input->path, output->path, decoder, status, &changedLines);
    if (result != Ok) {
        return result;
    }
    if (changedLines == 0) {
        return NotTranslated;
    }
    CopyTruncated(OutputVersion, sizeof OutputVersion, type->version);
    CopyTruncated(OutputType, sizeof OutputType, type->type);
    CopyTruncated(OutputSubtype, sizeof OutputSubtype, type->subtype);
    output->contentType = &OutputContentTypeRecord;
    return Ok;
}
