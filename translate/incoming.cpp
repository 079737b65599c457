#include <algorithm>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/scanner.h"
#include "decode/utf8.h"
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

// A decoded line, and the scratch room of the fold test.
constexpr std::size_t kDecodedLineSize = DecodedSizeFor(kLineBufferSize - 1, true);

// What the last line left unwritten: its line end, and, when it ended with a decoded
// word, the blanks after that word and a UTF-8 run ending at it, still unconverted. A
// word at the start of the next line, if the line is a fold, takes their place.
struct HeldTail {
    bool lineEnd;
    bool word;           // the line ended with a decoded word (and blanks)
    std::size_t run;     // bytes of `bytes` that are the open UTF-8 run
    std::size_t blanks;  // bytes after the run
    // The run, the blanks, and room for the line end or joining space after them.
    char bytes[kDecodedLineSize + kLineBufferSize + 2];
};

// The header pass's state between pieces.
struct HeaderPass {
    HeaderDecoder& decoder;
    const char* inputPath;  // for the raw charset, when the host gave no raw headers
    const bool combine;     // CombineMultiLines
    int changedLines;
    HeldTail held;
    char scratch[kDecodedLineSize];
};

// What goes before a piece's decoded text: the previous line's tail and its end, a
// joining space, or a UTF-8 run carried over a fold (the last `carried` bytes).
struct Lead {
    const char* text;
    std::size_t length;
    std::size_t carried;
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

// Keeps what a decoded line ending at a line feed leaves unwritten (see HeldTail) and
// returns how much of its `decodedText` bytes to write now.
std::size_t HoldTail(HeldTail& held, const char* decoded, std::size_t decodedText,
                     const FoldEdge& fold) {
    held.lineEnd = true;
    held.word = fold.wordEnd != kNoFold;
    held.run = 0;
    held.blanks = 0;
    if (!held.word) {
        return decodedText;
    }
    const std::size_t keep = fold.openRun != kNoFold ? fold.openRun : fold.wordEnd;
    held.run = fold.wordEnd - keep;
    held.blanks = decodedText - fold.wordEnd;
    std::memcpy(held.bytes, decoded + keep, decodedText - keep);
    return keep;
}

// Decodes one piece (from `start`, `length` > 0 bytes, NUL-terminated) and writes it
// after its lead, holding back its line end; `startsLine`: it begins an output line.
// Returns whether a word was decoded.
bool WritePiece(HeaderPass& pass, MessageOutput& out, const Lead& lead, const char* start,
                std::size_t length, bool startsLine) {
    // A piece ends at its first line feed: the text before it holds none.
    const bool lineEnd = start[length - 1] == '\n';
    const std::size_t text = lineEnd ? length - 1 : length;
    pass.held.lineEnd = lineEnd;
    pass.held.word = false;
    pass.held.run = 0;
    pass.held.blanks = 0;
    // A NUL inside the piece would end the text the scanner sees: written as it is.
    const bool plain = !MayHoldEncodedWord(start, length) || HoldsNul(start, length);
    // The raw charset is looked for at the first raw 8-bit text, in the whole header block.
    if (TranslatesRawText(pass.decoder) && !pass.decoder.raw.looked &&
        byte_runs::HasHighByte(start, start + length)) {
        ResolveRawCharset(pass.decoder, pass.inputPath, nullptr);
    }
    char* const room = ReserveAfter(out, lead, plain ? text : DecodedSizeFor(length, true));
    if (room == nullptr) {
        return false;
    }
    // The scanner's output starts with the carried run, the last bytes of the lead.
    char* const decoded = room + lead.length - lead.carried;
    if (plain) {
        byte_runs::Copy(decoded, start, text);
        bool changed = false;
        const std::size_t written = TranslateRawText(pass.decoder.raw, decoded, text, &changed);
        CommitBytes(out, lead.length + written);
        return changed;
    }
    // Decoding never yields a line feed (a decoded one becomes a space): only the
    // source's own can end the output, unless an unclosed B word took it for
    // whitespace. Either way the line end is the source's.
    FoldEdge fold{lead.carried, kNoFold, kNoFold};
    const ScanResult r = DecodeEncodedWords(pass.decoder, kHeaderLineMode, start, length, decoded,
                                            lineEnd ? &fold : nullptr);
    std::size_t decodedText =
        r.length > 0 && decoded[r.length - 1] == '\n' ? r.length - 1 : r.length;
    // A line that decodes to nothing would read as the empty line that ends the
    // header block, and the header lines after it as the body: written as it is.
    if (startsLine && lineEnd && decodedText == 0) {
        byte_runs::Copy(decoded, start, text);
        CommitBytes(out, lead.length + text);
        return false;
    }
    if (lineEnd) {
        decodedText = HoldTail(pass.held, decoded, decodedText, fold);
    }
    CommitBytes(out, lead.length - lead.carried + decodedText);
    return SomethingDecoded(r.result) || r.rawChanged;
}

// The held tail written out before `end` (a line end or a joining space), its UTF-8
// run converted: the lead of a piece that is not a folded word.
Lead ResolvedTail(HeldTail& held, const char* end, std::size_t endLength) {
    if (held.run == 0 && held.blanks == 0) {
        return {end, endLength, 0};
    }
    auto* bytes = reinterpret_cast<unsigned char*>(held.bytes);
    const std::size_t run = Utf8ToCp1251(bytes, held.run);
    std::memmove(bytes + run, bytes + held.run, held.blanks);
    std::memcpy(bytes + run + held.blanks, end, endLength);
    return {held.bytes, run + held.blanks + endLength, 0};
}

// Where a continuation's text starts after its indentation, or `line` when the piece
// is no continuation: spaces and TABs, and with CombineMultiLines the HTML prefixes too.
const char* ContinuationText(const HeaderPass& pass, const char* line) {
    if (pass.combine) {
        return SkipContinuationPrefixes(line);
    }
    const char* p = line;
    while (IsAsciiBlank(*p)) {
        ++p;
    }
    return p;
}

void PassPiece(HeaderPass& pass, MessageOutput& out, const char* line, const LinePiece& piece) {
    static constexpr char kLineEnd[] = "\r\n";
    const char* start = line;
    Lead lead{"", 0, 0};
    HeldTail& held = pass.held;
    if (held.lineEnd) {
        // Only a piece that starts a physical line can continue the last one: joined by
        // CombineMultiLines, or folding the word that ended it; never one holding a NUL.
        const char* rest = line;
        if (piece.startsLine && (held.word || pass.combine)) {
            rest = ContinuationText(pass, line);
            rest = rest != line && HoldsNul(line, piece.length) ? line : rest;
        }
        const auto restLength = piece.length - static_cast<std::size_t>(rest - line);
        if (rest != line && held.word &&
            StartsWithClosedWord(pass.decoder, kHeaderLineMode, rest, restLength, pass.scratch)) {
            // A word folded onto this line: nothing between the two decoded texts, and a
            // UTF-8 run goes on into it.
            lead = {held.bytes, held.run, held.run};
            start = rest;
        } else if (pass.combine && rest != line && *rest != '\0') {
            // Joining folded lines: the continuation's prefixes become one space in place
            // of the line end. A piece of nothing but prefixes (at the end of the file)
            // has no line end to give the joined line: it is not joined.
            lead = ResolvedTail(held, " ", 1);
            start = rest;
        } else if (held.run == 0 && held.blanks == 0) {
            lead = {kLineEnd, 2, 0};  // the common case: only the line end was held
        } else {
            lead = ResolvedTail(held, kLineEnd, 2);
        }
    }
    const auto length = piece.length - static_cast<std::size_t>(start - line);
    if (WritePiece(pass, out, lead, start, length, piece.startsLine && start == line)) {
        ++pass.changedLines;
    }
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
    return MakeHeaderDecoder({OptionOn(kIgnoreCharSet), OptionOn(kTranslateHeaders),
                              OptionOn(kTranslateUtf8), OptionOn(kTranslateRawHeaders)},
                             rawHeaders);
}

ResultCode RunHeaderPass(const char* inputPath, const char* outputPath, HeaderDecoder& decoder,
                         StatusReport* status, int* changedLines) {
    char line[kLineBufferSize];
    HeaderPass pass{decoder, inputPath, OptionOn(kCombineMultiLines), 0, {}, {}};
    const ResultCode result = RunMessagePass(
        inputPath, outputPath, status, true, line, sizeof line,
        [&pass, &line](MessageOutput& out, const LinePiece& piece) {
            PassPiece(pass, out, line, piece);
        },
        [&pass](MessageOutput& out, bool found) {
            if (pass.held.lineEnd) {
                const Lead tail = ResolvedTail(pass.held, "\r\n", 2);
                WriteBytes(out, tail.text, tail.length);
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
    // With the host's raw header block, its raw text is all there is: the raw charset is
    // settled now, and lines without it need no look for 8-bit bytes.
    if (TranslatesRawText(decoder) && rawHeaders != nullptr) {
        ResolveRawCharset(decoder, input->path, input->headers->subject);
    }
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
