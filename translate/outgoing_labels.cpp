// The outgoing labels: the mail client labels what it sends Latin-1 whatever it is, and
// writes 8-bit attachment names raw. Here each header block (the message's, and each
// part's of a multipart body) is read ahead in the input block with the start of its
// content, what its texts are is weighed, and the block is written with labels that
// tell the truth. No byte the sender wrote is re-encoded in a body: only header lines
// change, and everything else is copied as it is.
#include <cstring>

#include "decode/byte_runs.h"
#include "decode/header_block.h"
#include "decode/transfer_decoding.h"
#include "translate/outgoing.h"
#include "translate/outgoing_fields.h"
#include "translate/translators.h"

namespace {

// A header block must lie in the look-ahead with the start of its content: a longer
// one is copied as it is.
constexpr std::size_t kLongestHeaderBlock = kLookAhead / 2;
// How much of a text part's content is weighed (it settles long before).
constexpr std::size_t kWeighedContent = kLookAhead / 2;
// RFC 2046 allows boundaries of up to 70 characters; a longer one, or a multipart nested
// deeper, is copied as it is.
constexpr std::size_t kLongestBoundary = 200;
constexpr int kDeepestMultipart = 8;

struct Boundary {
    char text[kLongestBoundary];
    std::size_t length;
    bool digest;  // multipart/digest: a part without a type is a message, not text
};

struct OpenMultiparts {
    Boundary level[kDeepestMultipart];
    int depth;
};

// What the charset label of a text says of it.
enum class Label : unsigned char {
    Missing,  // none: a reader takes it for US-ASCII
    Ascii,    // us-ascii: 8-bit text under it reads as nothing
    Latin,    // iso-8859-1 or windows-1252: what the mail client writes for any 8-bit text
    Other,    // a label of its own: it stays
};

// What a header block's fields say of it and its content.
struct BlockReading {
    bool contentType;
    bool mimeVersion;
    bool text;  // the content is text: text/*, or no type outside a digest
    Label label;
    bool digest;
    TransferEncoding encoding;
    Boundary boundary;  // of a multipart (length 0: none, or too long)
    TextEvidence texts;
};

void ReadContentType(const HeaderField& field, BlockReading& r) {
    const MediaType type = ReadMediaType(field.value, field.valueEnd);
    const bool multipart = RangeIs(type.type, "multipart");
    r.text = RangeIs(type.type, "text");
    r.digest = multipart && RangeIs(type.subtype, "digest");
    // A signed or encrypted body is the sender's as it stands: a changed byte in it breaks
    // the signature (RFC 1847). Its parts are not opened.
    const bool sealed =
        multipart && (RangeIs(type.subtype, "signed") || RangeIs(type.subtype, "encrypted"));
    Parameter parameter{};
    for (const char* p = type.rest; NextParameter(p, field.valueEnd, &parameter);) {
        if (parameter.extended || parameter.section) {
            continue;
        }
        char value[kLongestBoundary];
        const std::size_t n = ValueText(parameter, value, sizeof value);
        const TextRange text{value, value + (n < sizeof value ? n : sizeof value)};
        if (RangeIs(parameter.attribute, "charset")) {
            r.label = n == 0                      ? Label::Missing
                      : RangeIs(text, "us-ascii") ? Label::Ascii
                      : IsClientLatinLabel(text)  ? Label::Latin
                                                  : Label::Other;
        } else if (multipart && RangeIs(parameter.attribute, "boundary") && n > 0 &&
                   n <= sizeof value && !sealed) {
            std::memcpy(r.boundary.text, value, n);
            r.boundary.length = n;
            r.boundary.digest = r.digest;
        }
    }
}

BlockReading ReadBlock(const char* block, const char* end, bool inDigest) {
    BlockReading r{};
    r.text = !inDigest;
    r.label = Label::Missing;
    for (const char* line = block; line < end;) {
        const HeaderField field = FieldAt(line, end);
        line = field.end;
        const FieldKind kind = KindOfField(field.name);
        if (kind == FieldKind::ContentType && !r.contentType) {
            r.contentType = true;
            ReadContentType(field, r);
        } else if (RangeIs(field.name, "content-transfer-encoding")) {
            r.encoding = ReadTransferEncoding(field.value, field.valueEnd);
        } else if (RangeIs(field.name, "mime-version")) {
            r.mimeVersion = true;
        }
        FieldPass weigh{&r.texts, nullptr, nullptr, false};
        PassField(field, kind, weigh);
    }
    return r;
}

// Whether the content is weighed: text whose label may change.
bool Weighed(const BlockReading& r) {
    return r.text && r.label != Label::Other;
}

bool Decisive(TextScript script) {
    return script == TextScript::Cyrillic || script == TextScript::Utf8 ||
           script == TextScript::Other;
}

// The charset a text's label becomes, or null: Windows-1251 Cyrillic under any label the
// client gives; under us-ascii or none, whatever 8-bit text it is (a reader otherwise
// makes nothing of it). Any other label is the sender's own word.
const char* ContentCharset(const BlockReading& r, TextScript body, TextScript script) {
    if (!r.text || body == TextScript::Ascii || r.label == Label::Other) {
        return nullptr;
    }
    if (script == TextScript::Cyrillic) {
        return CharsetFor(script);
    }
    return r.label == Label::Latin ? nullptr : CharsetFor(script);
}

// The labels of a block from what its texts and its content (null: not weighed) are;
// what either cannot tell, the other or the rest of the message (`message`, which the
// first decisive text settles) does: the client writes all of it in one code page.
FieldLabels Decide(const BlockReading& r, const TextEvidence* content, TextScript& message) {
    const TextScript own = ScriptOf(r.texts);
    const TextScript body = content != nullptr ? ScriptOf(*content) : TextScript::Ascii;
    const TextScript text = Decisive(own) ? own : Decisive(message) ? message : body;
    const TextScript bodyText = Decisive(body) ? body : Decisive(own) ? own : message;
    if (!Decisive(message)) {
        message = Decisive(own) ? own : body;
    }
    return {text, ContentCharset(r, body, bodyText)};
}

void ToOutput(void* target, const char* bytes, std::size_t length) {
    WriteBytes(*static_cast<MessageOutput*>(target), bytes, length);
}

// Writes the fields of a block: each that changes as the labels make it, the others as
// they are (with `normalized`, their bare line feeds as CR LF, as the stamp writes them).
void WriteBlock(HeaderSink& sink, const char* block, const char* end, const FieldLabels& labels,
                bool normalized) {
    for (const char* line = block; line < end;) {
        const HeaderField field = FieldAt(line, end);
        line = field.end;
        const FieldKind kind = KindOfField(field.name);
        FieldPass ask{nullptr, &labels, nullptr, false};
        PassField(field, kind, ask);
        sink.column = 0;
        if (ask.changes) {
            FieldPass write{nullptr, &labels, &sink, false};
            PassField(field, kind, write);
        } else if (normalized) {
            PutNormalized(sink, field.start, field.start, field.end);
        } else {
            Put(sink, field.start, static_cast<std::size_t>(field.end - field.start));
        }
    }
}

// A text whose label was missing gets one: the fields a reader needs to see it.
void WriteAddedFields(HeaderSink& sink, const BlockReading& r, const FieldLabels& labels,
                      bool message) {
    if (labels.contentCharset == nullptr || r.contentType) {
        return;
    }
    if (message && !r.mimeVersion) {
        Put(sink, "MIME-Version: 1.0\r\n");
    }
    Put(sink, "Content-Type: text/plain; charset=");
    Put(sink, labels.contentCharset);
    Put(sink, "\r\n");
}

void WeighRun(void* evidence, const char* bytes, std::size_t length) {
    AddText(*static_cast<TextEvidence*>(evidence), bytes, length);
}

TextEvidence WeighContent(const char* p, const char* end, TransferEncoding encoding) {
    TextEvidence e{};
    UndoTransferEncoding(encoding, p, end, {WeighRun, &e});
    return e;
}

// A delimiter line of an open multipart: "--" and its boundary at a line start, then
// "--" (the last part ended) or blanks up to the line end (RFC 2046, 5.1.1).
struct Delimiter {
    std::size_t at;
    std::size_t lineEnd;  // past its line end
    int level;
    bool close;
};

enum class Search : unsigned char {
    Found,
    None,   // none before `safe`
    Later,  // a delimiter's line runs past the view: read on from `safe`
};

bool EndsBoundary(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Looks for the next delimiter in `text`; `lineStart`: its first byte starts a line;
// `toEnd`: nothing follows it. Without one, `safe` bytes can be copied on: those after
// them may start one that the view cuts.
Search FindDelimiter(const char* text, std::size_t length, bool toEnd, bool lineStart,
                     const OpenMultiparts& open, Delimiter* found, std::size_t* safe) {
    std::size_t longest = 0;
    for (int i = 0; i < open.depth; ++i) {
        longest = open.level[i].length > longest ? open.level[i].length : longest;
    }
    const std::size_t need = longest + 4;  // "--", the boundary, "--"
    const std::size_t limit = toEnd ? length : (length > need ? length - need : 0);
    const char* const end = text + length;
    for (const char* p = text;;) {
        // Base64 holds no "-": its lines are passed over a vector at a time.
        const char* const q = byte_runs::FindByte(p, text + limit, '-');
        if (q == text + limit) {
            *safe = limit;
            return Search::None;
        }
        p = q + 1;
        if (!(q == text ? lineStart : q[-1] == '\n') || end - q < 2 || q[1] != '-') {
            continue;
        }
        for (int level = open.depth - 1; level >= 0; --level) {
            const Boundary& b = open.level[level];
            const char* const after = q + 2 + b.length;
            if (after > end || std::memcmp(q + 2, b.text, b.length) != 0) {
                continue;
            }
            const bool close = end - after >= 2 && after[0] == '-' && after[1] == '-';
            if (!close && after < end && !EndsBoundary(*after)) {
                continue;  // a longer boundary
            }
            const char* const lineEnd = PastLineEnd(after, end);
            if (lineEnd == end && !toEnd && (lineEnd == after || lineEnd[-1] != '\n')) {
                if (q == text) {
                    break;  // a line longer than the look-ahead is no delimiter
                }
                *safe = static_cast<std::size_t>(q - text);
                return Search::Later;
            }
            *found = {static_cast<std::size_t>(q - text), static_cast<std::size_t>(lineEnd - text),
                      level, close};
            return Search::Found;
        }
    }
}

// The header block of a part, which starts where the input stands: written with its
// labels, and a multipart in it opened. A block too long to read ahead, or cut by the
// end of the file, is left to be copied as content.
void PassPartHeader(MessageFiles& files, HeaderSink& sink, OpenMultiparts& open,
                    TextScript& message) {
    const InputView view = LookAhead(files.input);
    // The block ends before the next delimiter, if not sooner: it is looked for only there.
    Delimiter next{};
    std::size_t safe = 0;
    const std::size_t window =
        view.length < kLongestHeaderBlock ? view.length : kLongestHeaderBlock;
    const std::size_t bound =
        FindDelimiter(view.text, window, true, true, open, &next, &safe) == Search::Found ? next.at
                                                                                          : window;
    const HeaderLines lines = HeaderLinesIn(view.text, bound);
    if (!lines.ended) {
        return;
    }
    const char* const block = view.text;
    const char* const blockEnd = block + lines.length;
    const std::size_t emptyLine = *blockEnd == '\r' ? 2 : 1;
    const char* const content = blockEnd + emptyLine;
    const BlockReading r = ReadBlock(block, blockEnd, open.level[open.depth - 1].digest);
    TextEvidence weighed{};
    if (Weighed(r)) {
        const char* const viewEnd = view.text + view.length;
        const auto reach = static_cast<std::size_t>(viewEnd - content) < kWeighedContent
                               ? static_cast<std::size_t>(viewEnd - content)
                               : kWeighedContent;
        const Search s = FindDelimiter(content, reach, true, true, open, &next, &safe);
        weighed =
            WeighContent(content, content + (s == Search::Found ? next.at : safe), r.encoding);
    }
    const FieldLabels labels = Decide(r, Weighed(r) ? &weighed : nullptr, message);
    WriteBlock(sink, block, blockEnd, labels, false);
    WriteAddedFields(sink, r, labels, false);
    Put(sink, blockEnd, emptyLine);
    Consume(files.input, lines.length + emptyLine);
    if (r.boundary.length > 0 && open.depth < kDeepestMultipart) {
        open.level[open.depth++] = r.boundary;
    }
}

// The body of a multipart: its parts' header blocks passed, all else copied as it is,
// until the last open multipart closes (the rest is copied by FinishPass).
void PassParts(MessageFiles& files, HeaderSink& sink, OpenMultiparts& open, TextScript& message) {
    bool lineStart = true;
    while (open.depth > 0 && !files.input.error && !files.output.error) {
        const InputView view = LookAhead(files.input);
        if (view.length == 0) {
            return;
        }
        Delimiter d{};
        std::size_t safe = 0;
        const Search s =
            FindDelimiter(view.text, view.length, view.toEnd, lineStart, open, &d, &safe);
        if (s != Search::Found) {
            if (safe > 0) {
                lineStart = view.text[safe - 1] == '\n';
            }
            CopyAhead(files.input, files.output, safe);
            if (s == Search::None && view.toEnd) {
                return;
            }
            continue;
        }
        CopyAhead(files.input, files.output, d.lineEnd);
        lineStart = true;
        open.depth = d.close ? d.level : d.level + 1;
        if (!d.close) {
            PassPartHeader(files, sink, open, message);
        }
    }
}

}  // namespace

void LabelOutgoingText(MessageFiles& files, bool stamp) {
    const InputView view = LookAhead(files.input);
    const HeaderLines lines = HeaderLinesIn(view.text, view.length);
    // Without an empty line the whole file is the header block (and gets no stamp).
    const std::size_t length = lines.ended ? lines.length : view.length;
    if ((!lines.ended && !view.toEnd) || length > kLongestHeaderBlock) {
        if (stamp) {
            StampHeaderLines(files);
        }
        return;
    }
    HeaderSink sink{ToOutput, &files.output, 0};
    const char* const block = view.text;
    const char* const blockEnd = block + length;
    const std::size_t emptyLine = !lines.ended ? 0 : *blockEnd == '\r' ? 2 : 1;
    const char* const content = blockEnd + emptyLine;
    const BlockReading r = ReadBlock(block, blockEnd, false);
    TextEvidence weighed{};
    const bool weigh = lines.ended && Weighed(r);
    if (weigh) {
        const auto left = static_cast<std::size_t>(view.text + view.length - content);
        weighed = WeighContent(content, content + (left < kWeighedContent ? left : kWeighedContent),
                               r.encoding);
    }
    TextScript message = TextScript::Ascii;
    const FieldLabels labels = Decide(r, weigh ? &weighed : nullptr, message);
    WriteBlock(sink, block, blockEnd, labels, stamp);
    if (lines.ended) {
        WriteAddedFields(sink, r, labels, true);
        if (stamp) {
            WriteText(files.output, kPluginInfoLine, std::strlen(kPluginInfoLine));
            WriteText(files.output, "\n\n", 2);
        } else {
            Put(sink, blockEnd, emptyLine);
        }
    }
    Consume(files.input, length + emptyLine);
    if (lines.ended && r.boundary.length > 0) {
        OpenMultiparts open{};
        open.level[0] = r.boundary;
        open.depth = 1;
        PassParts(files, sink, open, message);
    }
}
