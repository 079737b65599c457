#include "decode/scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/charsets.h"
#include "decode/utf8.h"
#include "decode/word_decoders.h"

namespace {

// A charset or encoding name ends at its '?'; an ASCII control character (the
// terminating NUL included) ends the word before it.
inline bool EndsName(char c) {
    return c == '?' || IsAsciiControl(c);
}

// As NameLength, a character at a time: for the rare encoding name longer than its
// letter.
long ShortNameLength(const char* p) {
    const char* q = p;
    while (!EndsName(*q)) {
        ++q;
    }
    return *q == '?' ? q - p : -1;
}

// Characters before the next '?', or -1 when a control character or the end of
// the text (at `end`) comes first.
inline long NameLength(const char* p, const char* end) {
    const char* const q = byte_runs::FindNameStop(p, end);
    return *q == '?' ? q - p : -1;
}

WordDecoder MatchEncoding(const char* name, long length) {
    if (length != 1) {
        return nullptr;
    }
    const char letter = AsciiLower(name[0]);
    const auto* e =
        std::find_if(std::begin(EncodingTable), std::end(EncodingTable),
                     [letter](const EncodingEntry& x) { return AsciiLower(x.letter) == letter; });
    return e != std::end(EncodingTable) ? e->decode : nullptr;
}

struct WordHead {
    WordDecoder decode;
    Charset charset;
    const char* text;  // the first character of the encoded text
};

// The charset a word's name stands for; false when the word is not to be decoded.
bool CharsetOfName(HeaderDecoder& decoder, const char* name, std::size_t length, Charset* charset) {
    const CharsetIndex entry = MatchCharsetName(name, length);
    const DecoderSwitches& on = decoder.switches;
    if (entry == kNoEntry) {
        // A word labelled "utf-8" is known while UTF-8 is, whatever IgnoreCharSet says.
        if (on.translate && on.utf8 && IsUtf8Name(name, length)) {
            *charset = kUtf8Charset;
            return true;
        }
        *charset = kUnlistedCharset;
        return on.ignoreCharset;
    }
    *charset = ListedCharset(entry);
    if (CharsetTable[entry].useDeclared != 0) {
        // "UNKNOWN": the message's declared charset, else the entry's own table.
        const DeclaredLookup& declared = DeclaredCharsetOf(decoder);
        if (declared.status == DeclaredStatus::Found) {
            *charset = declared.charset;
        }
    }
    return true;
}

// Reads "=?charset?encoding?" at `word`; false when the word cannot be decoded.
bool ReadWordHead(HeaderDecoder& decoder, const char* word, const char* end, WordHead* head) {
    const char* name = word + 2;
    const long k = NameLength(name, end);
    if (k < 0 || !CharsetOfName(decoder, name, static_cast<std::size_t>(k), &head->charset)) {
        return false;
    }
    const char* encoding = name + k + 1;
    // Nearly always one letter and its '?': that needs no scan.
    const bool letter = !EndsName(encoding[0]) && encoding[1] == '?';
    const long l = letter ? 1 : ShortNameLength(encoding);
    if (l < 0) {
        return false;
    }
    head->decode = MatchEncoding(encoding, l);
    head->text = encoding + l + 1;
    return head->decode != nullptr;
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
    HeaderDecoder& decoder;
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
    // Decoded UTF-8 words waiting to be converted, together with any adjacent to them.
    Utf8Run utf8;
    // Where the last decoded word's encoded text began (it ended at wordEnd).
    const char* wordText;
    const bool raw;  // raw 8-bit text is translated
    bool rawChanged;
};

// Translates raw 8-bit text just copied to the output at `run` (`n` bytes) through the
// raw charset, if one is set; UTF-8 shrinks, so the output position moves back.
void TranslateRaw(Scan& s, char* run, std::size_t n) {
    if (s.raw) {
        s.o = run + TranslateRawBytes(s.decoder.raw, run, n, &s.rawChanged);
    }
}

// Copies the plain text up to the next '=' or the end.
void CopyPlainText(Scan& s) {
    const char* const q = byte_runs::CopyRunUntil(s.o, s.p, s.end, '=');
    const auto n = static_cast<std::size_t>(q - s.p);
    if (s.joinable && !OnlyBlanks(s.p, n)) {
        s.joinable = false;
    }
    char* const run = s.o;
    s.p = q;
    s.o += n;
    TranslateRaw(s, run, n);
}

// Counts a decoded word's translation afterwards, when the mode asks for one.
void TranslateAfterwards(Scan& s, Charset charset, char* start, const char* stop) {
    switch (TranslateBytes(reinterpret_cast<unsigned char*>(start), charset,
                           static_cast<std::size_t>(stop - start))) {
        case TranslateOutcome::Translated:
            ++s.decoded;
            break;
        case TranslateOutcome::NoTable:
            ++s.failed;
            break;
        case TranslateOutcome::AlreadyWindows1251:
            break;
    }
}

// A word's text ended with its "?=", not with the end of the text or of its B groups.
bool Closed(const char* text, const char* next) {
    return next - text >= 2 && next[-2] == '?' && next[-1] == '=';
}

// Decodes the word at s.p; false, with nothing written, when it cannot be decoded.
bool DecodeWord(Scan& s) {
    WordHead head{};
    if (!ReadWordHead(s.decoder, s.p, s.end, &head)) {
        return false;
    }
    const bool translate = s.decoder.switches.translate;
    // Blanks are copied one for one, so the source holds them too.
    const std::size_t blanks = s.joinable ? static_cast<std::size_t>(s.p - s.wordEnd) : 0;
    char* const start = s.o - blanks;
    const unsigned char* const table =
        translate && s.mode.translateNow ? TableFor(head.charset) : nullptr;
    WordEnd e{};
    // A direct call for B, the commonest: no indirect jump to mispredict.
    const bool decoded = head.decode == DecodeB
                             ? DecodeB(head.text, start, table, s.mode.html, &e)
                             : head.decode(head.text, start, table, s.mode.html, &e);
    if (!decoded) {
        // The blanks stay before a word copied through; the decoder may have
        // written over them.
        std::memcpy(start, s.wordEnd, blanks);
        return false;
    }
    ++s.decoded;
    // A UTF-8 word (also "UNKNOWN" in a message declaring utf-8) is decoded without a
    // table and converted with its run; it counts once.
    const bool utf8 = translate && head.charset.kind == CharsetKind::Utf8;
    if (translate && !s.mode.translateNow && !utf8) {
        TranslateAfterwards(s, head.charset, start, e.out);
    }
    if (utf8 || s.utf8.start != nullptr) {
        e.out = NoteDecodedWord(&s.utf8, start, e.out, utf8);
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
    TranslateRaw(s, run, static_cast<std::size_t>(s.o - run));
}

DecodeResult ResultOf(const Scan& s) {
    if (s.decoded > 0) {
        return s.failed > 0 ? DecodeResult::PartlyDecoded : DecodeResult::AllDecoded;
    }
    return s.failed > 0 ? DecodeResult::NothingDecodable : DecodeResult::NothingEncoded;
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
void NoteFoldEdge(Scan& s, const char* destination, FoldEdge* fold) {
    fold->wordEnd = kNoFold;
    fold->openRun = kNoFold;
    if (s.decoded == 0 || !Closed(s.wordText, s.wordEnd) || !OnlyBlanksAfterLastWord(s)) {
        return;
    }
    const auto tail = static_cast<std::size_t>(s.end - s.wordEnd);
    if (s.utf8.start != nullptr) {
        // Nothing but blanks and a line feed after the run: it ends with the last word.
        fold->openRun = static_cast<std::size_t>(s.utf8.start - destination);
        s.utf8.start = nullptr;
    }
    fold->wordEnd = static_cast<std::size_t>(s.o - destination) - tail;
}

ScanResult DecodeEncodedWords(HeaderDecoder& decoder, DecodeMode mode, const char* source,
                              std::size_t length, char* destination, FoldEdge* fold) {
    Scan s{decoder, mode, source,  source + length,           destination, 0, 0, false,
           source,  {},   nullptr, ReadsRawText(decoder.raw), false};
    if (fold != nullptr && fold->carriedRun > 0) {
        s.utf8 = {destination, destination + fold->carriedRun};
        s.o = s.utf8.end;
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
        } else if (!DecodeWord(s)) {
            CopyWordThrough(s);
        }
    }
    if (fold != nullptr) {
        NoteFoldEdge(s, destination, fold);
    }
    if (s.utf8.start != nullptr) {
        s.o = CloseUtf8Run(&s.utf8, s.o);
    }
    *s.o = '\0';
    return {ResultOf(s), static_cast<std::size_t>(s.o - destination), s.rawChanged};
}

ScanResult DecodeEncodedWords(HeaderDecoder& decoder, DecodeMode mode, const char* source,
                              std::size_t length, char* destination) {
    return DecodeEncodedWords(decoder, mode, source, length, destination, nullptr);
}

bool StartsWithClosedWord(HeaderDecoder& decoder, DecodeMode mode, const char* text,
                          std::size_t length, char* scratch) {
    if (length < 2 || text[0] != '=' || text[1] != '?') {
        return false;
    }
    Scan s{decoder, mode, text, text + length, scratch, 0,    0,
           false,   text, {},   nullptr,       false,   false};
    return DecodeWord(s) && Closed(s.wordText, s.wordEnd);
}
