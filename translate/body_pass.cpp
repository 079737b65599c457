#include "translate/body_pass.h"

#include <algorithm>

#include "decode/body_text.h"
#include "decode/byte_runs.h"

namespace {

// A line that starts with "--" is taken for a boundary line only while it has at most
// this many bytes: the delimiter and a few blanks after it.
constexpr std::size_t kBoundaryLineMost = 1024;
// Text is translated at most this much at a time, so that the output block, flushed,
// always has room for what it may grow to (kLongestByteFit times).
constexpr std::size_t kTextChunk = kStreamBlockSize / 4;
static_assert(kLongestByteFit * kTextChunk <= kStreamBlockSize);
static_assert(kLongestByteFit * kBodyCheck <= kStreamBlockSize);
static_assert(kBodyCheck + kBoundaryLineMost < kStreamBlockSize);

enum class Mode : std::uint8_t {
    Copy,    // copied up to the next boundary line: a preamble, an epilogue, a part not text
    Header,  // a part's header lines, up to the empty line
    Text,    // a text, up to the next boundary line
};

struct BodyPass {
    MessageInput& in;
    MessageOutput& out;
    const DecoderSwitches& on;
    Boundary open[kMimeDepth];  // the boundaries of the multiparts open, outermost first
    int depth;
    Mode mode;
    bool lineStart;  // the next unread byte starts a line
    bool changed;
    // The text being read: its label, and once its first stretch is weighed, the charset
    // it is translated by (null: left as it is).
    BodyLabel label;
    bool decided;
    const Charset* reading;
    MimeFields fields;  // of the part header being read
};

const char* Unread(const BodyPass& p) {
    return reinterpret_cast<const char*>(p.in.block + p.in.pos);
}

// Writes the next `n` unread bytes as they are.
void Pass(BodyPass& p, std::size_t n) {
    if (n == 0) {
        return;
    }
    WriteThrough(p.out, Unread(p), n);
    p.lineStart = Unread(p)[n - 1] == '\n';
    p.in.pos += n;
}

// The content of a header block's text: what comes after its empty line.
void Enter(BodyPass& p, const MimeHeader& h) {
    p.mode = Mode::Copy;
    switch (h.kind) {
        case MimeKind::Multipart:
            if (p.depth < kMimeDepth) {
                p.open[p.depth++] = h.boundary;
            }
            break;
        case MimeKind::Message:
            p.mode = Mode::Header;
            StartMimeFields(p.fields);
            break;
        case MimeKind::Text:
            p.mode = Mode::Text;
            p.label = h.label;
            p.decided = false;
            p.reading = nullptr;
            break;
        case MimeKind::Other:
            break;
    }
}

// A boundary line found: where it starts, how long it is with its line end, which of
// the open multiparts it belongs to and whether it closes it.
struct Found {
    const char* at;  // null: none in the bytes looked at
    std::size_t length;
    int level;
    BoundaryLine kind;
    bool unsure;  // `at` starts a line that may be a boundary line once more bytes are read
};

// Whether the line at `s` (before `end`) is a boundary line of an open multipart.
Found BoundaryAt(const BodyPass& p, const char* s, const char* end, bool more) {
    if (end - s < 2) {
        return {more ? s : nullptr, 0, 0, BoundaryLine::No, more};
    }
    if (s[0] != '-' || s[1] != '-') {
        return {nullptr, 0, 0, BoundaryLine::No, false};
    }
    const char* const limit =
        end - s > static_cast<std::ptrdiff_t>(kBoundaryLineMost) ? s + kBoundaryLineMost : end;
    const char* const lf = byte_runs::FindByte(s, limit, '\n');
    if (lf == limit && limit == end && more) {
        return {s, 0, 0, BoundaryLine::No, true};
    }
    if (lf == limit && limit != end) {
        return {nullptr, 0, 0, BoundaryLine::No, false};  // too long for a boundary line
    }
    const char* text = lf;
    if (lf != end && text > s && text[-1] == '\r') {
        --text;
    }
    const auto length = static_cast<std::size_t>(text - s);
    for (int level = p.depth - 1; level >= 0; --level) {
        const BoundaryLine kind = MatchBoundaryLine(s, length, p.open[level]);
        if (kind != BoundaryLine::No) {
            const std::size_t whole = static_cast<std::size_t>(lf - s) + (lf != end ? 1 : 0);
            return {s, whole, level, kind, false};
        }
    }
    return {nullptr, 0, 0, BoundaryLine::No, false};
}

// The first boundary line among the unread bytes, or the first line that may be one once
// more bytes are read.
Found FindBoundary(const BodyPass& p, bool more) {
    const char* const start = Unread(p);
    const char* const end = start + (p.in.end - p.in.pos);
    if (p.lineStart) {
        const Found f = BoundaryAt(p, start, end, more);
        if (f.at != nullptr) {
            return f;
        }
    }
    // Only a line that starts with "--" can be one: base64 and text are passed over 16
    // bytes a step.
    for (const char* lf = byte_runs::FindDashLine(start, end); lf != end;
         lf = byte_runs::FindDashLine(lf + 1, end)) {
        const Found f = BoundaryAt(p, lf + 1, end, more);
        if (f.at != nullptr) {
            return f;
        }
    }
    // A line that starts at the block's end, or whose "--" the block holds only half of.
    const bool cut = end - start >= 1 && end[-1] == '\n';
    const bool halfCut = end - start >= 2 && end[-2] == '\n' && end[-1] == '-';
    if (more && (cut || halfCut)) {
        return {cut ? end : end - 1, 0, 0, BoundaryLine::No, true};
    }
    return {nullptr, 0, 0, BoundaryLine::No, false};
}

// Passes the boundary line and takes up what follows it.
void TakeBoundary(BodyPass& p, const Found& f) {
    Pass(p, f.length);
    p.lineStart = true;
    p.depth = f.level + 1;
    if (f.kind == BoundaryLine::Close) {
        p.depth = f.level;
        p.mode = Mode::Copy;  // the epilogue
    } else {
        p.mode = Mode::Header;
        StartMimeFields(p.fields);
    }
}

// One line of a part's header: true when it was taken, false when more bytes are needed
// first. `more`: the file holds bytes beyond the block; `grow`: ReadOn may bring them.
bool StepHeader(BodyPass& p, bool more, bool grow) {
    const char* const line = Unread(p);
    const char* const end = line + (p.in.end - p.in.pos);
    const char* const lf = byte_runs::FindByte(line, end, '\n');
    if (lf == end && grow) {
        return false;
    }
    if (p.depth > 0 && p.lineStart) {
        const Found f = BoundaryAt(p, line, end, more);
        if (f.unsure) {
            return false;
        }
        if (f.at != nullptr) {
            TakeBoundary(p, f);
            return true;
        }
    }
    const std::size_t whole = static_cast<std::size_t>(lf - line) + (lf != end ? 1 : 0);
    std::size_t text = static_cast<std::size_t>(lf - line);
    if (lf != end && text > 0 && line[text - 1] == '\r') {
        --text;
    }
    const bool startsLine = p.lineStart;
    if (startsLine && text == 0 && lf != end) {
        Pass(p, whole);
        Enter(p, ReadMimeHeader(p.fields, RepairsLabels(p.on)));
        return true;
    }
    AddMimeLine(p.fields, line, text, startsLine);
    Pass(p, whole);
    return true;
}

// Translates the next `n` unread bytes by the text's charset, up to where the text known
// so far can be translated whole unless `ends` (the text ends after them). Returns
// whether anything was taken.
bool TranslateText(BodyPass& p, std::size_t n, bool ends) {
    const Charset& charset = *p.reading;
    if (charset.kind == CharsetKind::Table) {
        // A byte for a byte: translated where it lies in the input block, and written
        // from there.
        unsigned char* const text = p.in.block + p.in.pos;
        TranslateBodyText(charset, text, n, text);
        Pass(p, n);
        return n > 0;
    }
    bool took = false;
    while (n > 0 && !p.out.error) {
        const auto* text = reinterpret_cast<const unsigned char*>(Unread(p));
        // The whole rest when the text ends with it, else up to where no character is cut.
        const std::size_t chunk =
            ends && n <= kTextChunk ? n : WholeTextBefore(charset, text, std::min(n, kTextChunk));
        if (chunk == 0) {
            break;
        }
        auto* room = reinterpret_cast<unsigned char*>(
            ReserveBytes(p.out, TranslatedSizeFor(charset, chunk)));
        if (room == nullptr) {
            break;
        }
        CommitBytes(p.out, TranslateBodyText(charset, text, chunk, room));
        p.lineStart = text[chunk - 1] == '\n';
        p.in.pos += chunk;
        n -= chunk;
        took = true;
    }
    return took;
}

// The next `n` unread bytes of a text, of which the text ends after the last when
// `ends`; `grow`: more of it may come into the block. Returns whether anything was taken.
bool StepText(BodyPass& p, std::size_t n, bool ends, bool grow) {
    if (p.decided) {
        if (p.reading == nullptr) {
            Pass(p, n);
            return n > 0;
        }
        return TranslateText(p, n, ends);
    }
    // ASCII needs no decision: the stretch starts at the line of the first 8-bit byte.
    const char* const start = Unread(p);
    const char* const high = byte_runs::FindHighByteInLong(start, start + n);
    std::size_t before = static_cast<std::size_t>(high - start);
    if (before == n) {
        Pass(p, n);
        return n > 0;
    }
    while (before > 0 && start[before - 1] != '\n') {
        --before;
    }
    const std::size_t after = n - before;
    if (!ends && after < kBodyCheck && (grow || before > 0)) {
        Pass(p, before);
        return before > 0;  // what the decision reads is read on into the block first
    }
    Pass(p, before);
    const auto* const stretch = reinterpret_cast<const unsigned char*>(Unread(p));
    auto* room = reinterpret_cast<unsigned char*>(
        ReserveBytes(p.out, kLongestByteFit * std::min(after, kBodyCheck)));
    if (room == nullptr) {
        return false;
    }
    const StretchReading r = ReadBodyStretch(p.label, stretch, after, ends, p.on, room);
    p.decided = true;
    p.reading = r.charset;
    std::size_t length = r.read;
    if (r.charset != nullptr) {
        CommitBytes(p.out, r.written);
        p.changed = true;
        p.lineStart = stretch[length - 1] == '\n';
        p.in.pos += length;
    } else {
        length = 0;
    }
    StepText(p, after - length, ends, grow);
    return true;
}

// Copies or translates up to the next boundary line and takes it: false when more bytes
// are needed first.
bool StepContent(BodyPass& p, bool more, bool grow) {
    const std::size_t unread = p.in.end - p.in.pos;
    Found f{nullptr, 0, 0, BoundaryLine::No, false};
    if (p.depth > 0) {
        f = FindBoundary(p, more);
    }
    const std::size_t n = f.at != nullptr ? static_cast<std::size_t>(f.at - Unread(p)) : unread;
    const std::size_t boundary = p.in.pos + n;
    const bool ends = (f.at != nullptr && !f.unsure) || !more;
    bool took = false;
    if (p.mode == Mode::Text) {
        took = StepText(p, n, ends, grow);
    } else {
        Pass(p, n);
        took = n > 0;
    }
    if (f.at != nullptr && !f.unsure && p.in.pos == boundary) {
        TakeBoundary(p, f);
        return true;
    }
    return took;
}

}  // namespace

bool PassBody(MessageInput& in, MessageOutput& out, const MimeHeader& message,
              const DecoderSwitches& on) {
    ReleasePiece(in);
    BodyPass p{in, out, on, {}, 0, Mode::Copy, true, false, {}, false, nullptr, {}};
    Enter(p, message);
    for (;;) {
        if (p.mode == Mode::Copy && p.depth == 0) {
            break;  // the rest as it is: FinishPass copies it
        }
        if (in.error || out.error) {
            break;
        }
        const bool more = !in.exhausted;
        const bool grow = CanReadOn(in);
        if (in.pos == in.end) {
            if (!grow || !ReadOn(in)) {
                break;
            }
            continue;
        }
        const bool took =
            p.mode == Mode::Header ? StepHeader(p, more, grow) : StepContent(p, more, grow);
        // Nothing taken: more bytes are read in; at the end of the file the step is taken
        // again knowing that no more come.
        if (!took && (!grow || (!ReadOn(in) && in.error))) {
            break;
        }
    }
    return p.changed;
}
