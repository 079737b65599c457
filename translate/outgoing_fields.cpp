#include "translate/outgoing_fields.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/transfer_decoding.h"

namespace {

// Fields of mailboxes: the display names in them are phrases, the addresses are not
// touched (RFC 2047, 5).
constexpr const char* kAddressFields[] = {
    "from",
    "sender",
    "reply-to",
    "to",
    "cc",
    "bcc",
    "resent-from",
    "resent-sender",
    "resent-reply-to",
    "resent-to",
    "resent-cc",
    "resent-bcc",
    "disposition-notification-to",
    "return-receipt-to",
    "errors-to",
    "mail-followup-to",
    "mail-reply-to",
};

// Structured fields that hold no text for a reader: left as they are. Every other field
// is read as unstructured text, as mailers read unknown fields.
constexpr const char* kStructuredFields[] = {
    "date",
    "message-id",
    "in-reply-to",
    "references",
    "received",
    "return-path",
    "mime-version",
    "content-transfer-encoding",
    "content-id",
    "content-location",
    "content-base",
    "content-md5",
    "content-language",
    "resent-date",
    "resent-message-id",
    "dkim-signature",
    "newsgroups",
    "followup-to",
    "list-post",
    "list-unsubscribe",
    "list-subscribe",
    "list-help",
    "list-archive",
    "list-owner",
};

constexpr const char* kClientLatinLabels[] = {"iso-8859-1", "us-ascii", "windows-1252"};

constexpr char kCp1251Label[] = "windows-1251";

template <std::size_t N>
bool NameIn(TextRange name, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [name](const char* n) { return RangeIs(name, n); });
}

bool HasHighByte(const char* p, const char* end) {
    return byte_runs::HasHighByte(p, end);
}

bool IsBlankOrFold(const char* p, const char* end) {
    return IsAsciiBlank(*p) || FoldAt(p, end) != 0;
}

bool HoldsFold(const char* p, const char* end) {
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r') {
            return true;
        }
    }
    return false;
}

// The input being copied through, with edits: what lies before an edit is written as it
// is (line ends as CR LF), the edit writes its own text.
struct Writer {
    FieldPass& pass;
    const char* low;     // the field's start
    const char* value;   // its value's: no fold right after the colon
    const char* cursor;  // written up to here
};

bool Writing(const Writer& w) {
    return w.pass.sink != nullptr;
}

bool Weighing(const Writer& w) {
    return w.pass.evidence != nullptr;
}

void Edit(Writer& w, const char* from) {
    w.pass.changes = true;
    if (Writing(w)) {
        PutNormalized(*w.pass.sink, w.low, w.cursor, from);
        w.cursor = from;
    }
}

void EditEnd(Writer& w, const char* to) {
    w.cursor = to;
}

// The column at input position `at`, were everything up to it written as it is.
std::size_t ColumnAt(const Writer& w, const char* at) {
    for (const char* p = at; p > w.cursor; --p) {
        if (p[-1] == '\n') {
            return static_cast<std::size_t>(at - p);
        }
    }
    return w.pass.sink->column + static_cast<std::size_t>(at - w.cursor);
}

// In a field being written anew, text that would pass the line's 78 characters moves to
// a new line in place of the blanks before it (`width`: its length), as a fold may.
void FoldBefore(Writer& w, const char* blanks, const char* text, std::size_t width) {
    if (!Writing(w) || blanks == text || blanks == w.value || blanks < w.cursor ||
        HoldsFold(blanks, text)) {
        return;
    }
    const auto blankLength = static_cast<std::size_t>(text - blanks);
    const std::size_t column = ColumnAt(w, blanks);
    if (column + blankLength + width > kFoldColumn && column > blankLength) {
        Edit(w, blanks);
        PutFold(*w.pass.sink, blanks, blankLength);
        EditEnd(w, text);
    }
}

// 8-bit text on its way into encoded words: gathered in a small buffer (folds taken out,
// quotes undone) that goes out as words, or is weighed, whenever it fills.
struct WordText {
    Writer& w;
    EncodedText form;  // the charset and the kind of text; bytes and length unused
    WordPlace place;
    bool started;
    std::size_t n;
    char buffer[2048];
};

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the UTF-8 sequence that starts with `lead` ends, counted from it.
std::size_t Utf8Length(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

void FlushWords(WordText& t, bool last, std::size_t reserve) {
    std::size_t cut = t.n;
    if (!last && t.form.utf8 && cut > 0) {
        // Keep a character the buffer holds only a part of for the next words.
        std::size_t lead = cut - 1;
        while (lead > 0 && IsUtf8Continuation(t.buffer[lead])) {
            --lead;
        }
        if (lead + Utf8Length(t.buffer[lead]) > cut) {
            cut = lead;
        }
    }
    if (cut == 0) {
        return;
    }
    if (Weighing(t.w)) {
        AddText(*t.w.pass.evidence, t.buffer, cut);
    } else if (Writing(t.w)) {
        EncodedText text = t.form;
        text.bytes = t.buffer;
        text.length = cut;
        const WordPlace later{" ", 1, true};
        PutEncodedWords(*t.w.pass.sink, t.started ? later : t.place, text, last ? reserve : 0);
    }
    t.started = true;
    std::memmove(t.buffer, t.buffer + cut, t.n - cut);
    t.n -= cut;
}

void Append(WordText& t, const char* p, std::size_t length) {
    if (!Weighing(t.w) && !Writing(t.w)) {
        return;
    }
    while (length > 0) {
        if (t.n == sizeof t.buffer) {
            FlushWords(t, false, 0);
        }
        std::size_t take = sizeof t.buffer - t.n;
        take = take < length ? take : length;
        std::memcpy(t.buffer + t.n, p, take);
        t.n += take;
        p += take;
        length -= take;
    }
}

// Text with its folds taken out (the blank after each stays).
void AppendUnfolded(WordText& t, const char* p, const char* end) {
    while (p < end) {
        const char* q = p;
        while (q < end && FoldAt(q, end) == 0) {
            ++q;
        }
        Append(t, p, static_cast<std::size_t>(q - p));
        p = q == end ? end : q + FoldAt(q, end);
    }
}

// A quoted string's text: its quotes and quoted pairs undone, its folds taken out.
void AppendQuoted(WordText& t, const char* p, const char* end) {
    ++p;
    if (end > p && end[-1] == '"') {
        --end;
    }
    while (p < end) {
        if (const std::size_t fold = FoldAt(p, end); fold != 0) {
            p += fold;
            continue;
        }
        if (*p == '\\' && end - p >= 2) {
            ++p;
        }
        Append(t, p, 1);
        ++p;
    }
}

enum class Context : unsigned char { Unstructured, Comment, Phrase };

enum class ChunkKind : unsigned char {
    Plain,    // left as it is (its Latin-labelled words relabelled)
    Raw,      // 8-bit text: becomes encoded words
    Word,     // one encoded word
    Comment,  // a comment in a phrase: its own text is passed through
};

// Characters that stand alone in a context: a chunk never runs over them.
bool StandsAlone(char c, Context context) {
    switch (context) {
        case Context::Unstructured:
            return false;
        case Context::Comment:
            return c == '(' || c == ')' || c == '\\';
        case Context::Phrase:
            return std::strchr("\"()<>@,;:[]\\", c) != nullptr && c != '\0';
    }
    return false;
}

// A chunk: text between blanks, as a reader takes it: a run of characters, in a phrase
// also a quoted string or a comment, and the atoms and dots that touch them.
struct Chunk {
    const char* begin;
    const char* end;
    ChunkKind kind;

    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

// One token of a chunk at `p`: its end, and whether it is a quoted string.
const char* TokenEnd(const char* p, const char* end, Context context, bool* quoted) {
    *quoted = false;
    if (context == Context::Phrase && *p == '"') {
        *quoted = true;
        return QuotedEnd(p, end);
    }
    if (context == Context::Comment && *p == '\\') {
        return end - p >= 2 ? p + 2 : end;
    }
    if (StandsAlone(*p, context)) {
        return p + 1;
    }
    const char* q = p;
    while (q < end && !IsBlankOrFold(q, end) && !StandsAlone(*q, context)) {
        ++q;
    }
    return q;
}

Chunk ReadChunk(const char* p, const char* end, Context context) {
    if (context == Context::Phrase && *p == '(') {
        return {p, CommentEnd(p, end), ChunkKind::Comment};
    }
    bool quoted = false;
    const char* q = TokenEnd(p, end, context, &quoted);
    if (StandsAlone(*p, context) && !quoted) {
        return {p, q, ChunkKind::Plain};
    }
    // In a phrase, atoms, dots and quoted strings that touch are one chunk.
    while (context == Context::Phrase && q < end && !IsBlankOrFold(q, end) &&
           (*q == '"' || *q == '.' || !StandsAlone(*q, context))) {
        q = *q == '.' ? q + 1 : TokenEnd(q, end, context, &quoted);
    }
    EncodedWord word{};
    if (ReadEncodedWord(p, q, &word) && word.end == q) {
        return {p, q, ChunkKind::Word};
    }
    return {p, q, HasHighByte(p, q) ? ChunkKind::Raw : ChunkKind::Plain};
}

// Appends the text of the chunks in [p, end) (blanks between them unfolded).
void AppendChunks(WordText& t, const char* p, const char* end, Context context) {
    while (p < end) {
        if (IsBlankOrFold(p, end)) {
            const char* const q = SkipBlanksAndFolds(p, end);
            AppendUnfolded(t, p, q);
            p = q;
            continue;
        }
        bool quoted = false;
        const char* const q = *p == '.' ? p + 1 : TokenEnd(p, end, context, &quoted);
        if (quoted) {
            AppendQuoted(t, p, q);
        } else {
            AppendUnfolded(t, p, q);
        }
        p = q;
    }
}

// A span of raw 8-bit chunks [first, last) becomes encoded words. `lead`: the blanks
// before it follow an encoded word, and go into the words (blanks between two words are
// dropped by every reader); `trail`: likewise the blanks after it, before a word.
struct Span {
    const char* blanks;  // the blanks before the span
    const char* first;
    const char* last;
    const char* trailEnd;  // past the blanks after it, when they go into the words
    bool lead;
    bool atValueStart;
    std::size_t reserve;  // a ")" after it in a comment
};

// The label raw text is written with: UTF-8 when it is valid UTF-8, else what the
// block's texts are.
EncodedText FormOf(const Writer& w, const char* raw, const char* rawEnd) {
    const bool utf8 = HoldsUtf8(raw, static_cast<std::size_t>(rawEnd - raw));
    const TextScript script = w.pass.labels != nullptr ? w.pass.labels->text : TextScript::Other;
    return {nullptr, 0, CharsetFor(utf8 ? TextScript::Utf8 : script), utf8};
}

void WriteSpan(Writer& w, const Span& s, Context context) {
    const bool folded = HoldsFold(s.blanks, s.first);
    const char* const from = !s.lead && folded ? s.first : s.blanks;
    WordPlace place{s.blanks, static_cast<std::size_t>(s.first - from), !s.atValueStart};
    if (s.lead) {
        place = {" ", 1, true};
    } else if (place.separatorLength == 0) {
        // Right after a colon the words need a blank; anywhere else none was there.
        place = s.atValueStart ? WordPlace{" ", 1, false} : WordPlace{"", 0, false};
    }
    place.mayCut = context != Context::Phrase;
    Edit(w, from);
    WordText t{w, FormOf(w, s.first, s.last), place, false, 0, {}};
    if (s.lead) {
        AppendUnfolded(t, s.blanks, s.first);
    }
    AppendChunks(t, s.first, s.last, context);
    const bool trail = s.trailEnd != s.last;
    if (trail) {
        AppendUnfolded(t, s.last, s.trailEnd);
    }
    FlushWords(t, true, s.reserve + (trail ? 1 : 0));
    if (trail && Writing(w)) {
        Put(*w.pass.sink, " ", 1);  // the words that follow need a blank before them
    }
    EditEnd(w, s.trailEnd);
}

// Whether a decoded text holds a byte of 0x80 and above.
bool DecodesToHighBytes(const EncodedWord& word) {
    bool high = false;
    UndoEncodedText(word, {[](void* to, const char* bytes, std::size_t n) {
                               *static_cast<bool*>(to) |= HasHighByte(bytes, bytes + n);
                           },
                           &high});
    return high;
}

// Whether an encoded word is the client's Latin-labelled one to relabel windows-1251:
// the block's text is Cyrillic and the word's bytes 8-bit. Weighing, its bytes are
// weighed instead.
bool Relabels(Writer& w, const EncodedWord& word) {
    if (!IsClientLatinLabel(word.charset)) {
        return false;
    }
    if (Weighing(w)) {
        UndoEncodedText(word, {[](void* to, const char* bytes, std::size_t n) {
                                   AddText(*static_cast<TextEvidence*>(to), bytes, n);
                               },
                               w.pass.evidence});
        return false;
    }
    return w.pass.labels != nullptr && w.pass.labels->text == TextScript::Cyrillic &&
           DecodesToHighBytes(word);
}

// The encoded words inside a chunk of other text: relabelled where they stand.
void PassWords(Writer& w, const Chunk& chunk) {
    for (const char* p = chunk.begin; p < chunk.end;) {
        EncodedWord word{};
        const char* const start = byte_runs::FindWordStart(p, chunk.end);
        if (start == chunk.end || !ReadEncodedWord(start, chunk.end, &word)) {
            p = start == chunk.end ? chunk.end : start + 1;
            continue;
        }
        p = word.end;
        if (Relabels(w, word)) {
            Edit(w, word.charset.begin);
            if (Writing(w)) {
                Put(*w.pass.sink, kCp1251Label);
            }
            EditEnd(w, word.charset.end);
        }
    }
}

// An encoded word that stands alone: relabelled as a whole, cut in two where its longer
// label would make it pass its line. False when it stays as it is.
bool RelabelAlone(Writer& w, const char* blanks, const Chunk& chunk, Context context) {
    EncodedWord word{};
    ReadEncodedWord(chunk.begin, chunk.end, &word);
    if (!Relabels(w, word)) {
        return false;
    }
    const char* const from = HoldsFold(blanks, chunk.begin) ? chunk.begin : blanks;
    Edit(w, from);
    if (Writing(w)) {
        char label[sizeof kCp1251Label + 16];
        const std::size_t language = word.label.size() - word.charset.size();
        const std::size_t kept = language < 16 ? language : 0;  // "*en": the language goes along
        std::memcpy(label, kCp1251Label, sizeof kCp1251Label - 1);
        std::memcpy(label + sizeof kCp1251Label - 1, word.charset.end, kept);
        label[sizeof kCp1251Label - 1 + kept] = '\0';
        const WordPlace place{from, static_cast<std::size_t>(chunk.begin - from),
                              from < chunk.begin && from != w.value, context != Context::Phrase};
        PutRelabelledWord(*w.pass.sink, place, label, word.encoding, word.text.begin,
                          word.text.size());
    }
    EditEnd(w, word.end);
    return true;
}

void PassText(Writer& w, const char* p, const char* end, Context context);

// A comment's text, between its parentheses.
void PassComment(Writer& w, const Chunk& comment) {
    const char* const last =
        comment.end > comment.begin + 1 && comment.end[-1] == ')' ? comment.end - 1 : comment.end;
    PassText(w, comment.begin + 1, last, Context::Comment);
}

// Whether a chunk may go into the words of raw text beside it: in a display name every
// atom and quoted string, so that the whole name becomes one word, as mailers write it
// (some readers see a blank between two words of a phrase, others keep a fold in it).
bool Joins(const Chunk& chunk, Context context) {
    return chunk.kind == ChunkKind::Raw ||
           (context == Context::Phrase && chunk.kind == ChunkKind::Plain &&
            !StandsAlone(*chunk.begin, context) &&
            byte_runs::FindWordStart(chunk.begin, chunk.end) == chunk.end);
}

// Where the raw text that starts with `chunk` ends: past the last raw chunk of the
// chunks that join it, blanks between them; null when it holds no raw chunk. `scanned`:
// past the last chunk that joins it (no chunk before holds raw text when null is returned).
const char* SpanEnd(const Chunk& chunk, const char* end, Context context, const char** scanned) {
    const char* last = nullptr;
    *scanned = chunk.begin;
    for (Chunk c = chunk; Joins(c, context);) {
        *scanned = c.end;
        if (c.kind == ChunkKind::Raw) {
            last = c.end;
        }
        const char* const next = SkipBlanksAndFolds(c.end, end);
        if (next == c.end || next == end) {
            break;
        }
        c = ReadChunk(next, end, context);
    }
    return last;
}

// The width a comment needs on its line: its own, or with raw 8-bit text in it, room
// for its parenthesis and a first word.
std::size_t CommentWidth(const Chunk& comment) {
    return HasHighByte(comment.begin, comment.end) ? 1 + EncodedWordLength(kCp1251Label, 3)
                                                   : comment.size();
}

void PassText(Writer& w, const char* p, const char* end, Context context) {
    bool afterWord = false;  // the chunk before was an encoded word (or words written here)
    const char* plainUntil = p;
    while (p < end) {
        const char* const blanks = p;
        p = SkipBlanksAndFolds(p, end);
        if (p == end) {
            break;
        }
        const Chunk chunk = ReadChunk(p, end, context);
        // The chunks a search for raw text passed over hold none: not searched again.
        const char* last = nullptr;
        if (chunk.begin >= plainUntil) {
            last = SpanEnd(chunk, end, context, &plainUntil);
        }
        if (last != nullptr) {
            const char* const next = SkipBlanksAndFolds(last, end);
            const bool trail =
                next > last && next < end && ReadChunk(next, end, context).kind == ChunkKind::Word;
            const Span span{blanks,
                            chunk.begin,
                            last,
                            trail ? next : last,
                            afterWord && blanks < chunk.begin,
                            blanks == w.value,
                            context == Context::Comment ? std::size_t{1} : 0};
            WriteSpan(w, span, context);
            p = span.trailEnd;
            afterWord = true;
            continue;
        }
        if (chunk.kind == ChunkKind::Word) {
            if (!RelabelAlone(w, blanks, chunk, context)) {
                FoldBefore(w, blanks, chunk.begin, chunk.size());
            }
        } else if (chunk.kind == ChunkKind::Comment) {
            FoldBefore(w, blanks, chunk.begin, CommentWidth(chunk));
            PassComment(w, chunk);
        } else {
            FoldBefore(w, blanks, chunk.begin, chunk.size());
            PassWords(w, chunk);
        }
        afterWord = chunk.kind == ChunkKind::Word;
        p = chunk.end;
    }
}

// A mailbox list: each mailbox (or group name) up to a "," ";" or ":" outside angle
// brackets. What stands before an angle address, or before a group's ":", is a display
// name; an address without angle brackets has none. Comments anywhere are text.
void PassAddresses(Writer& w, const char* p, const char* end) {
    while (p < end) {
        const char* const start = p;
        const char* angle = nullptr;
        const char* stop = nullptr;
        bool inAngle = false;
        for (const char* q = SkipBlanksAndFolds(p, end); q < end; q = SkipBlanksAndFolds(q, end)) {
            if (*q == '(') {
                q = CommentEnd(q, end);
                continue;
            }
            if (*q == '"') {
                q = QuotedEnd(q, end);
                continue;
            }
            if (*q == '<' && !inAngle) {
                inAngle = true;
                angle = angle == nullptr ? q : angle;
            } else if (*q == '>') {
                inAngle = false;
            } else if (!inAngle && (*q == ',' || *q == ';' || *q == ':')) {
                stop = q;
                break;
            }
            ++q;
        }
        const char* const segmentEnd = stop != nullptr ? stop : end;
        const char* const phraseEnd =
            angle != nullptr ? angle : (stop != nullptr && *stop == ':' ? stop : start);
        PassText(w, start, phraseEnd, Context::Phrase);
        // The rest: the address goes to a new line where its line is full; only comments
        // hold text.
        for (const char* q = phraseEnd; q < segmentEnd;) {
            const char* blanks = q;
            while (blanks > start && IsAsciiBlank(blanks[-1])) {
                --blanks;
            }
            if (*q == '"') {
                q = QuotedEnd(q, segmentEnd);
            } else if (*q == '(') {
                const Chunk comment{q, CommentEnd(q, segmentEnd), ChunkKind::Comment};
                FoldBefore(w, blanks, q, CommentWidth(comment));
                PassComment(w, comment);
                q = comment.end;
            } else if (*q == '<') {
                const char* close = q;
                while (close < segmentEnd && *close != '>') {
                    ++close;
                }
                // With what touches it: the "," after it stays on its line.
                const char* touching = close;
                while (touching < end && !IsBlankOrFold(touching, end)) {
                    ++touching;
                }
                FoldBefore(w, blanks, q, static_cast<std::size_t>(touching - q));
                q = close;
            } else {
                ++q;
            }
        }
        p = stop != nullptr ? stop + 1 : end;
    }
}

// Blanks and line ends at the end of a value.
const char* TrimmedEnd(const char* value, const char* end) {
    while (end > value && (IsAsciiBlank(end[-1]) || end[-1] == '\r' || end[-1] == '\n')) {
        --end;
    }
    return end;
}

// Where a parameter's replacement starts and the blanks it may fold in place of: after
// its ";", or at the parameter itself when a fold stands between.
struct ParameterStart {
    const char* from;
    const char* separator;
    std::size_t separatorLength;
};

ParameterStart StartOf(const Parameter& parameter) {
    const char* const blanks = parameter.separator + 1;
    if (HoldsFold(blanks, parameter.start) || blanks == parameter.start) {
        return {parameter.start, "", 0};
    }
    return {blanks, blanks, static_cast<std::size_t>(parameter.start - blanks)};
}

void PutSeparatorOrFold(HeaderSink& sink, const ParameterStart& at, std::size_t width) {
    if (sink.column + at.separatorLength + width > kFoldColumn && sink.column > 1) {
        PutFold(sink, at.separator, at.separatorLength);
    } else {
        Put(sink, at.separator, at.separatorLength);
    }
}

void RewriteCharset(Writer& w, const Parameter& parameter) {
    const ParameterStart at = StartOf(parameter);
    Edit(w, at.from);
    if (Writing(w)) {
        HeaderSink& sink = *w.pass.sink;
        const char* const charset = w.pass.labels->contentCharset;
        const std::size_t width =
            parameter.attribute.size() + 1 + std::strlen(charset) + (parameter.quoted ? 2 : 0);
        PutSeparatorOrFold(sink, at, width);
        Put(sink, parameter.attribute.begin, parameter.attribute.size());
        Put(sink, parameter.quoted ? "=\"" : "=");
        Put(sink, charset);
        Put(sink, parameter.quoted ? "\"" : "");
    }
    EditEnd(w, parameter.value.end);
}

void AppendCharset(Writer& w, const char* value, const char* valueEnd) {
    const char* const at = TrimmedEnd(value, valueEnd);
    Edit(w, at);
    if (Writing(w)) {
        HeaderSink& sink = *w.pass.sink;
        if (at == value || at[-1] != ';') {
            Put(sink, ";");
        }
        const char* const charset = w.pass.labels->contentCharset;
        const ParameterStart blank{at, " ", 1};
        PutSeparatorOrFold(sink, blank, sizeof "charset=" - 1 + std::strlen(charset));
        Put(sink, "charset=");
        Put(sink, charset);
    }
    EditEnd(w, at);
}

constexpr std::size_t kLongestName = 4096;  // a longer raw name is left as it is

// A raw 8-bit attachment name: RFC 2231's form (`extended`) or encoded words in quotes.
void RewriteName(Writer& w, const Parameter& parameter, const char* attribute, bool extended) {
    char name[kLongestName];
    const std::size_t n = ValueText(parameter, name, sizeof name);
    if (n > sizeof name || !HasHighByte(name, name + n)) {
        return;
    }
    if (FindIgnoringAsciiCase(name, name + n, "=?", 2) != nullptr) {
        return;  // already encoded words, if 8-bit ones
    }
    if (Weighing(w)) {
        AddText(*w.pass.evidence, name, n);
        return;
    }
    const ParameterStart at = StartOf(parameter);
    Edit(w, at.from);
    if (Writing(w)) {
        HeaderSink& sink = *w.pass.sink;
        EncodedText text = FormOf(w, name, name + n);
        text.bytes = name;
        text.length = n;
        if (extended) {
            PutExtendedParameter(sink, at.separator, at.separatorLength, attribute, text);
        } else {
            // The name moves to a line of its own rather than be cut, where one word holds it.
            const std::size_t whole = EncodedWordLength(text.charset, n);
            PutSeparatorOrFold(
                sink, at,
                std::strlen(attribute) + 3 +
                    (whole <= kWordLimit ? whole : EncodedWordLength(text.charset, 3)));
            Put(sink, attribute);
            Put(sink, "=\"");
            PutEncodedWords(sink, {"", 0, false}, text, 2);
            Put(sink, "\"");
        }
    }
    EditEnd(w, parameter.value.end);
}

void PassParameters(Writer& w, const HeaderField& field, FieldKind kind) {
    const MediaType type = ReadMediaType(field.value, field.valueEnd);
    const char* const attribute = kind == FieldKind::ContentType ? "name" : "filename";
    const bool relabel = w.pass.labels != nullptr && w.pass.labels->contentCharset != nullptr &&
                         kind == FieldKind::ContentType;
    bool extendedName = false;
    Parameter parameter{};
    for (const char* p = type.rest; NextParameter(p, field.valueEnd, &parameter);) {
        extendedName =
            extendedName || (parameter.extended && RangeIs(parameter.attribute, attribute));
    }
    bool charset = false;
    for (const char* p = type.rest; NextParameter(p, field.valueEnd, &parameter);) {
        if (parameter.extended || parameter.section) {
            continue;
        }
        if (kind == FieldKind::ContentType && RangeIs(parameter.attribute, "charset")) {
            charset = true;
            if (relabel) {
                RewriteCharset(w, parameter);
            }
        } else if (RangeIs(parameter.attribute, attribute)) {
            RewriteName(w, parameter, attribute,
                        kind == FieldKind::ContentDisposition && !extendedName);
        }
    }
    if (relabel && !charset) {
        AppendCharset(w, field.value, field.valueEnd);
    }
}

}  // namespace

FieldKind KindOfField(TextRange name) {
    if (RangeIs(name, "content-type")) {
        return FieldKind::ContentType;
    }
    if (RangeIs(name, "content-disposition")) {
        return FieldKind::ContentDisposition;
    }
    if (name.empty() || NameIn(name, kStructuredFields)) {
        return FieldKind::Structured;
    }
    return NameIn(name, kAddressFields) ? FieldKind::Addresses : FieldKind::Unstructured;
}

bool IsClientLatinLabel(TextRange charset) {
    return NameIn(charset, kClientLatinLabels);
}

const char* CharsetFor(TextScript script) {
    switch (script) {
        case TextScript::Cyrillic:
            return kCp1251Label;
        case TextScript::Utf8:
            return "utf-8";
        case TextScript::Ascii:
        case TextScript::Unsure:
        case TextScript::Other:
            break;
    }
    return "iso-8859-1";
}

void PutNormalized(HeaderSink& sink, const char* low, const char* p, const char* end) {
    while (p < end) {
        const char* const lf = byte_runs::FindByte(p, end, '\n');
        if (lf == end) {
            Put(sink, p, static_cast<std::size_t>(end - p));
            return;
        }
        const bool crlf = lf > low && lf[-1] == '\r';
        Put(sink, p, static_cast<std::size_t>(lf - p));
        Put(sink, crlf ? "\n" : "\r\n");
        p = lf + 1;
    }
}

void PassField(const HeaderField& field, FieldKind kind, FieldPass& pass) {
    Writer w{pass, field.start, field.value, field.start};
    switch (kind) {
        case FieldKind::Unstructured:
            PassText(w, field.value, field.valueEnd, Context::Unstructured);
            break;
        case FieldKind::Addresses:
            PassAddresses(w, field.value, field.valueEnd);
            break;
        case FieldKind::ContentType:
        case FieldKind::ContentDisposition:
            PassParameters(w, field, kind);
            break;
        case FieldKind::Structured:
            break;
    }
    if (Writing(w)) {
        PutNormalized(*pass.sink, field.start, w.cursor, field.end);
    }
}
