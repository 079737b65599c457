// The incoming translator's header pass: each header line of the message file decoded
// straight into the output block, its line end held back until the next piece says
// whether the line is folded.
#include "translate/header_pass.h"

#include <cstring>

#include "decode/byte_runs.h"
#include "decode/header_block.h"
#include "decode/label_reading.h"
#include "decode/scanner.h"
#include "decode/utf8.h"
#include "translate/message_pass.h"
#include "translate/scan_modes.h"

namespace {

// Without an "=?" the scanner would copy the text unchanged: no need to call it.
bool MayHoldEncodedWord(const char* text, std::size_t length) {
    return byte_runs::FindWordStart(text, text + length) != text + length;
}

// Whether a NUL comes before the end of the piece's `length` bytes.
bool HoldsNul(const char* text, std::size_t length) {
    return byte_runs::FindByte(text, text + length, '\0') != text + length;
}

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
static_assert(kUtf8OpenMost * kUtf8MostPerByte <= kLineBufferSize);

// The header pass's state between pieces.
struct HeaderPass {
    const DecodeContext& context;
    const bool combine;  // CombineMultiLines
    int changedLines;
    HeldTail held;
};

// What goes before a piece's decoded text: the previous line's tail and its end, or a
// joining space. When the piece may fold onto the last line's word, the lead is the held
// tail as it is (its UTF-8 run unconverted) and the scanner decides (Fold).
struct Lead {
    const char* text;
    std::size_t length;
    std::size_t carriedRun;  // with a fold: the run's bytes at the lead's start
    bool fold;
};

constexpr char kLineEnd[] = "\r\n";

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
                     const Fold& fold) {
    held.lineEnd = true;
    held.word = fold.wordEnd != kNoFold;
    if (!held.word) {
        return decodedText;
    }
    const std::size_t keep = fold.openRun != kNoFold ? fold.openRun : fold.wordEnd;
    held.run = fold.wordEnd - keep;
    held.blanks = decodedText - fold.wordEnd;
    std::memcpy(held.bytes, decoded + keep, decodedText - keep);
    return keep;
}

// A line that decodes to nothing would read as the empty line that ends the header
// block, and the header lines after it as the body.
bool DecodesToEmptyLine(bool startsLine, bool lineEnd, std::size_t decodedText) {
    return startsLine && lineEnd && decodedText == 0;
}

// Decodes one piece (from `start`, `length` > 0 bytes, NUL-terminated) and writes it
// after its lead, holding back its line end; `startsLine`: it begins an output line.
// Returns whether a word was decoded or raw text translated.
bool WritePiece(HeaderPass& pass, MessageOutput& out, const Lead& lead, const char* start,
                std::size_t length, bool startsLine) {
    // A piece ends at its first line feed: the text before it holds none.
    const bool lineEnd = start[length - 1] == '\n';
    const std::size_t text = lineEnd ? length - 1 : length;
    HeldTail& held = pass.held;
    held.lineEnd = lineEnd;
    held.word = false;
    held.run = 0;
    held.blanks = 0;
    // A NUL inside the piece would end the text the scanner sees: written as it is.
    const bool plain = !MayHoldEncodedWord(start, length) || HoldsNul(start, length);
    // Raw text written best fit may grow.
    const Charset* raw = pass.context.message.rawText;
    const std::size_t plainSize = raw != nullptr ? TranslatedSizeFor(*raw, text) : text;
    char* const room = ReserveAfter(out, lead, plain ? plainSize : DecodedSizeFor(length, true));
    if (room == nullptr) {
        return false;
    }
    if (plain) {
        char* const copy = room + lead.length;
        byte_runs::Copy(copy, start, text);
        bool changed = false;
        const std::size_t written =
            raw != nullptr ? TranslateRawText(*raw, copy, text, &changed) : text;
        CommitBytes(out, lead.length + written);
        return changed;
    }
    // A fold's lead is the scanner's to keep or drop: it decodes from the lead's start.
    char* const decoded = lead.fold ? room : room + lead.length;
    Fold fold{lead.fold ? lead.carriedRun : 0, lead.fold ? lead.length - lead.carriedRun : 0,
              lineEnd, kNoFold, kNoFold};
    const ScanResult r = DecodeEncodedWords(pass.context, kHeaderLineMode, start, length, decoded,
                                            lineEnd || lead.fold ? &fold : nullptr);
    // Decoding never yields a line feed (a decoded one becomes a space): only the
    // source's own can end the output, unless an unclosed B word took it for
    // whitespace. Either way the line end is the source's.
    std::size_t decodedText =
        r.length > 0 && decoded[r.length - 1] == '\n' ? r.length - 1 : r.length;
    if (!lead.fold && DecodesToEmptyLine(startsLine, lineEnd, decodedText)) {
        byte_runs::Copy(decoded, start, text);
        CommitBytes(out, lead.length + text);
        return false;
    }
    if (lineEnd) {
        decodedText = HoldTail(held, decoded, decodedText, fold);
    }
    CommitBytes(out, static_cast<std::size_t>(decoded - room) + decodedText);
    return SomethingDecoded(r.result) || r.rawChanged;
}

// The held tail written out before `end` (a line end or a joining space), its UTF-8
// run converted as every UTF-8 word is read under the switches: the lead of a piece that
// is not a folded word.
Lead ResolvedTail(HeldTail& held, const DecoderSwitches& on, const char* end,
                  std::size_t endLength) {
    if (held.run == 0 && held.blanks == 0) {
        return {end, endLength, 0, false};
    }
    auto* bytes = reinterpret_cast<unsigned char*>(held.bytes);
    // Best fit could grow the run (kUtf8OpenMost bytes at most): the room after the blanks
    // holds that.
    const std::size_t run =
        Utf8ToCp1251Keeping(bytes, held.run, held.blanks, ReadingOf(&kUtf8, on)->bestFit);
    std::memcpy(bytes + run + held.blanks, end, endLength);
    return {held.bytes, run + held.blanks + endLength, 0, false};
}

// The held tail as it is, then `end`: the lead of a piece whose first word may fold onto
// the last line's.
Lead HeldForFold(HeldTail& held, const char* end, std::size_t endLength) {
    std::memcpy(held.bytes + held.run + held.blanks, end, endLength);
    return {held.bytes, held.run + held.blanks + endLength, held.run, true};
}

// Where a continuation's text starts after its indentation, or `line` when the piece
// is no continuation: blanks, and with CombineMultiLines the HTML forms of a fold too.
const char* ContinuationText(const HeaderPass& pass, const char* line) {
    return pass.combine ? SkipContinuationPrefixes(line) : SkipBlanks(line);
}

bool StartsWord(const char* text) {
    return text[0] == '=' && text[1] == '?';
}

void PassPiece(HeaderPass& pass, MessageOutput& out, const LinePiece& piece) {
    const char* const line = piece.text;
    const char* start = line;
    Lead lead{"", 0, 0, false};
    HeldTail& held = pass.held;
    if (held.lineEnd) {
        // Only a piece that starts a physical line can continue the last one: joined by
        // CombineMultiLines, or folding the word that ended it; never one holding a NUL.
        const char* rest = line;
        if (piece.startsLine && (held.word || pass.combine)) {
            rest = ContinuationText(pass, line);
            rest = rest != line && HoldsNul(line, piece.length) ? line : rest;
        }
        const bool joins = pass.combine && rest != line && *rest != '\0';
        if (rest != line && held.word && StartsWord(rest)) {
            // A word that may fold onto the last line: it takes the place of what stands
            // between them if it decodes and is closed. Joining by CombineMultiLines
            // drops the continuation's prefixes either way; without it they stay when
            // the word does not fold.
            lead = joins ? HeldForFold(held, " ", 1) : HeldForFold(held, kLineEnd, 2);
            start = joins ? rest : line;
        } else if (joins) {
            // Joining folded lines: the continuation's prefixes become one space in place
            // of the line end. A piece of nothing but prefixes (at the end of the file)
            // has no line end to give the joined line: it is not joined.
            lead = ResolvedTail(held, pass.context.switches, " ", 1);
            start = rest;
        } else if (held.run == 0 && held.blanks == 0) {
            lead = {kLineEnd, 2, 0, false};  // the common case: only the line end was held
        } else {
            lead = ResolvedTail(held, pass.context.switches, kLineEnd, 2);
        }
    }
    const auto length = piece.length - static_cast<std::size_t>(start - line);
    if (WritePiece(pass, out, lead, start, length, piece.startsLine && start == line)) {
        ++pass.changedLines;
    }
}

// A header line piece of the message file, for what it says of the body.
void NoteHeaderPiece(MimeFields& fields, const LinePiece& piece) {
    const bool lineEnd = piece.text[piece.length - 1] == '\n';
    AddMimeLine(fields, piece.text, piece.length - (lineEnd ? 1 : 0), piece.startsLine);
}

}  // namespace

HeaderPassEnd PassHeaderBlock(MessageFiles& files, const DecodeContext& context, bool combine,
                              MimeFields* bodyFields) {
    HeaderPass pass{context, combine, 0, {}};
    bool found = false;
    PassHeaderLines(
        files,
        [&pass, bodyFields](MessageOutput& out, const LinePiece& piece) {
            if (bodyFields != nullptr) {
                NoteHeaderPiece(*bodyFields, piece);
            }
            PassPiece(pass, out, piece);
        },
        [&pass, &found](MessageOutput& out, bool ended) {
            if (pass.held.lineEnd) {
                const Lead tail = ResolvedTail(pass.held, pass.context.switches, kLineEnd, 2);
                WriteBytes(out, tail.text, tail.length);
            }
            if (ended) {
                WriteBytes(out, kLineEnd, 2);
            }
            found = ended;
        });
    return {pass.changedLines, found};
}
