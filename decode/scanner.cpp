#include "decode/scanner.h"

#include <cstdint>
#include <cstring>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/charsets.h"
#include "decode/label_reading.h"
#include "decode/utf8.h"
#include "decode/encoded_word.h"

namespace {

struct WordHead {
    WordDecoder decode;
    const Charset* charset;
    const char* text;  // the first character of the encoded text
};

// The charset a word's name stands for, or null when the word is not to be decoded: what
// the message's reading settled for its label, else what LabelReading says of it.
const Charset* CharsetOfName(const DecodeContext& context, const char* name, std::size_t length) {
    const DecoderSwitches& on = context.switches;
    const Charset* charset = FindLabel(name, length, on);
    if (charset != nullptr && charset->kind == CharsetKind::UnknownMarker) {
        return context.message.unknownWords;
    }
    if (const Charset* settled = WeighedReading(context.message, charset)) {
        return settled;
    }
    return LabelReading(charset, LabelUse::Word, {}, on);
}

// Reads "=?charset?encoding?" at `word`; false when the word cannot be decoded.
bool ReadWordHead(const DecodeContext& context, const char* word, const char* end, WordHead* head) {
    EncodedWordHead read{};
    if (!ReadEncodedWordHead(word, end, &read)) {
        return false;
    }
    head->charset = CharsetOfName(context, read.name, read.nameLength);
    head->decode = read.decode;
    head->text = read.text;
    return head->charset != nullptr;
}

bool OnlyBlanks(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsAsciiBlank(p[i])) {
            return false;
        }
    }
    return true;
}

// One scan: where it is in the source and the output, and what it has counted.
struct Scan {
    const DecodeContext& context;
    const DecodeMode mode;
    const char* p;
    const char* const end;
    char* o;
    int decoded;
    int failed;
    // Adjacent encoded words are joined (RFC 2047, 6.2): while only spaces and TABs
    // have been copied since the last decoded word, which ended at wordEnd, the next
    // decoded word is written over them.
    bool joinable;
    const char* wordEnd;
    // The first word of a continuation line may join the last word of the line before
    // (Fold): then it takes the place of everything from foldStart on, if it is closed.
    char* foldStart;  // null when no fold is pending
    // Decoded UTF-8 words waiting to be converted, together with any adjacent to them.
    Utf8Run utf8;
    // Where the last decoded word's encoded text began (it ended at wordEnd).
    const char* wordText;
    const Charset* const rawText;  // raw 8-bit text is read in this charset, if not null
    bool rawChanged;
};

// Translates raw 8-bit text just copied to the output at `run` (`n` bytes) through the
// message's raw charset, if it has one; UTF-8 shrinks, so the output position moves back.
void TranslateCopiedRawText(Scan& s, char* run, std::size_t n) {
    if (s.rawText != nullptr) {
        s.o = run + TranslateRawText(*s.rawText, run, n, &s.rawChanged);
    }
}

// Copies the plain text up to the next '=' or the end.
void CopyPlainText(Scan& s) {
    const char* const q = byte_runs::CopyRunUntil(s.o, s.p, s.end, '=');
    const auto n = static_cast<std::size_t>(q - s.p);
    if (s.joinable && !OnlyBlanks(s.p, n)) {
        s.joinable = false;
        s.foldStart = nullptr;
    }
    char* const run = s.o;
    s.p = q;
    s.o += n;
    TranslateCopiedRawText(s, run, n);
}

// Translates a decoded word afterwards and returns its new end; the translation counts
// when the mode asks for one (else only a Latin word gets here: best fit is written after
// decoding, the word's literal bytes too, as UTF-8 is).
char* TranslateWholeWord(Scan& s, const Charset& charset, char* start, const char* stop) {
    std::size_t length = 0;
    const TranslateOutcome r = TranslateBytes(reinterpret_cast<unsigned char*>(start), charset,
                                              static_cast<std::size_t>(stop - start), &length);
    if (s.mode.translation == WordTranslation::DecodedBytes) {
        return start + length;
    }
    switch (r) {
        case TranslateOutcome::Translated:
            ++s.decoded;
            break;
        case TranslateOutcome::NoTable:
            ++s.failed;
            break;
        case TranslateOutcome::AlreadyWindows1251:
            break;
    }
    return start + length;
}

// A word's text ended with its "?=", not with the end of the text or of its B groups.
bool Closed(const char* text, const char* next) {
    return next - text >= 2 && next[-2] == '?' && next[-1] == '=';
}

// Decodes the word at s.p; false, with nothing written, when it cannot be decoded.
bool DecodeWord(Scan& s) {
    WordHead head{};
    if (!ReadWordHead(s.context, s.p, s.end, &head)) {
        return false;
    }
    const bool translate = s.context.switches.translate;
    // Blanks are copied one for one, so the source holds them too. A word that may fold
    // onto the last line is written after them and moved down once it proves closed.
    const bool folding = s.foldStart != nullptr;
    const std::size_t blanks =
        s.joinable && !folding ? static_cast<std::size_t>(s.p - s.wordEnd) : 0;
    char* start = s.o - blanks;
    const bool byDecoder = s.mode.translation == WordTranslation::DecodedBytes;
    const unsigned char* const table = translate && byDecoder ? head.charset->table : nullptr;
    WordEnd e{};
    if (!DecodeWordText(s.mode.escape, head.decode, head.text, s.end, start, table, &e)) {
        // The blanks stay before a word copied through; the decoder may have
        // written over them.
        std::memcpy(start, s.wordEnd, blanks);
        return false;
    }
    ++s.decoded;
    if (folding) {
        if (Closed(head.text, e.in)) {
            const auto n = static_cast<std::size_t>(e.out - start);
            std::memmove(s.foldStart, start, n);
            start = s.foldStart;
            e.out = start + n;
        }
        s.foldStart = nullptr;
    }
    // A UTF-8 word (also "UNKNOWN" in a message declaring utf-8) is decoded without a
    // table and converted with its run; it counts once.
    const bool utf8 = translate && head.charset->kind == CharsetKind::Utf8;
    if (translate && !utf8 && (!byDecoder || head.charset->kind == CharsetKind::Latin)) {
        e.out = TranslateWholeWord(s, *head.charset, start, e.out);
    }
    if (utf8 || s.utf8.start != nullptr) {
        e.out = NoteDecodedWord(&s.utf8, start, e.out, utf8, head.charset->bestFit);
    }
    s.wordText = head.text;
    s.p = e.in;
    s.o = e.out;
    s.wordEnd = s.p;
    s.joinable = true;
    return true;
}

// An undecodable word is text as sent, raw bytes and all.
void CopyWordThrough(Scan& s) {
    char* const run = s.o;
    CopyUndecodable(s.p, s.o, &s.p, &s.o);
    ++s.failed;
    s.joinable = false;
    s.foldStart = nullptr;
    TranslateCopiedRawText(s, run, static_cast<std::size_t>(s.o - run));
}

DecodeResult ResultOf(const Scan& s) {
    if (s.decoded > 0) {
        return s.failed > 0 ? DecodeResult::PartlyDecoded : DecodeResult::AllDecoded;
    }
    return s.failed > 0 ? DecodeResult::NothingDecodable : DecodeResult::NothingEncoded;
}

// The source after the last decoded word holds nothing but blanks and its line feed.
bool OnlyBlanksAfterLastWord(const Scan& s) {
    const char* stop = s.end;
    if (stop > s.wordEnd && stop[-1] == '\n') {
        --stop;
    }
    return OnlyBlanks(s.wordEnd, static_cast<std::size_t>(stop - s.wordEnd));
}

// Notes where the line may meet the next one, and leaves a UTF-8 run that ends at its
// last word open for the caller.
void NoteFoldEdge(Scan& s, const char* destination, Fold* fold) {
    fold->wordEnd = kNoFold;
    fold->openRun = kNoFold;
    if (s.decoded == 0 || !Closed(s.wordText, s.wordEnd) || !OnlyBlanksAfterLastWord(s)) {
        return;
    }
    const auto tail = static_cast<std::size_t>(s.end - s.wordEnd);
    if (s.utf8.start != nullptr) {
        // Nothing but blanks and a line feed after the run: it ends with the last word.
        // Only its last bytes, which a word on the next line could still change, are left
        // open; the rest is converted now, so that a run carried from line to line never
        // grows.
        const std::size_t open =
            Utf8OpenTail(s.utf8.start, static_cast<std::size_t>(s.utf8.end - s.utf8.start));
        s.utf8.end -= open;
        s.o = CloseUtf8Run(&s.utf8, s.o);
        if (open > 0) {
            fold->openRun = static_cast<std::size_t>(s.o - destination) - tail - open;
        }
    }
    fold->wordEnd = static_cast<std::size_t>(s.o - destination) - tail;
}

}  // namespace

void CopyUndecodable(const char* source, char* destination, const char** nextSource,
                     char** nextDestination) {
    const char* s = source;
    char* d = destination;
    for (;;) {
        const char c = *s;
        if (c == '\0') {
            *d = '\0';
            break;
        }
        *d++ = c;
        ++s;
        if (c == '\r') {
            break;
        }
        if (c == '?' && *s == '=') {
            *d++ = *s++;
            break;
        }
    }
    *nextSource = s;
    *nextDestination = d;
}

ScanResult DecodeEncodedWords(const DecodeContext& context, DecodeMode mode, const char* source,
                              std::size_t length, char* destination, Fold* fold) {
    Scan s{context,
           mode,
           source,
           source + length,
           destination,
           0,
           0,
           false,
           source,
           nullptr,
           {nullptr, nullptr, false},
           nullptr,
           context.message.rawText,
           false};
    if (fold != nullptr && fold->carriedRun + fold->heldText > 0) {
        char* const runEnd = destination + fold->carriedRun;
        if (fold->carriedRun > 0) {
            // The run the last line left open goes on as UTF-8 is read under the switches:
            // every word's reading of UTF-8 is that one (the label lookup's).
            s.utf8 = {destination, runEnd, ReadingOf(&kUtf8, context.switches)->bestFit};
        }
        s.o = runEnd + fold->heldText;
        // Only blanks may stand between the held text and the word that folds.
        s.joinable = true;
        s.foldStart = runEnd;
    }
    for (;;) {
        CopyPlainText(s);
        if (s.p == s.end) {
            break;
        }
        // At an '='.
        if (s.p[1] != '?') {
            *s.o++ = *s.p++;
            s.joinable = false;
            s.foldStart = nullptr;
        } else if (!DecodeWord(s)) {
            CopyWordThrough(s);
        }
    }
    if (fold != nullptr && fold->endsLine) {
        NoteFoldEdge(s, destination, fold);
    }
    if (s.utf8.start != nullptr) {
        s.o = CloseUtf8Run(&s.utf8, s.o);
    }
    *s.o = '\0';
    return {ResultOf(s), static_cast<std::size_t>(s.o - destination), s.rawChanged};
}
