#include "decode/body_charset.h"

#include <cstring>

#include "decode/ascii.h"
#include "decode/body_text.h"
#include "decode/byte_runs.h"
#include "decode/label_reading.h"
#include "decode/utf8.h"

namespace {

// Names mailers write for "the charset is not known" (RFC 1428's unknown-8bit, and
// Netscape's x-unknown): the bytes decide, as without a label.
bool SaysNothing(const char* name, std::size_t length) {
    static constexpr const char* kNames[] = {"unknown-8bit", "x-unknown"};
    for (const char* n : kNames) {
        if (std::strlen(n) == length && EqualIgnoringAsciiCase(name, n, length)) {
            return true;
        }
    }
    return false;
}

bool AboveLine(std::int32_t score, std::uint32_t pairs, std::int32_t perPair,
               std::int32_t evidence) {
    return score >= static_cast<std::int64_t>(perPair) * pairs + evidence;
}

// The reading of a single-byte row in the statistics (or of its best-fit twin, which
// ReadingOf gives while TranslateLatin is on), or -1.
int ReadingIndex(const Charset* row) {
    for (int r = 0; r < kRawReadingCount; ++r) {
        const Charset* own = RowOf(static_cast<RawReading>(r));
        if (own == row || (row != nullptr && own->bestFitReading == row)) {
            return r;
        }
    }
    return -1;
}

// Single-byte reading `r` is the text: letters after letters, a score text reaches,
// and clearly ahead of Windows-1251, which the mail client shows anyway (far ahead on
// one or two words: abbreviations read as other letters in other charsets too). Mac
// Cyrillic under its own label, whose small letters are Windows-1251's, needs less.
bool ReadsAsText(const RawTextStats& s, int r, bool twin, bool own, const BodyRule& rule) {
    // Windows-1251 abbreviations in capitals («ООО ФОП», «ДП ЧП») read as small words in
    // other charsets. On one or two words they stay whatever the label (a body that short
    // is a signature or a greeting; the mail client shows Windows-1251 anyway); on three,
    // unless their own label says otherwise or the other reading is far ahead, as the raw
    // detector keeps them (kRepairedRawRule).
    if (Abbreviations(s, kReadCp1251, kRepairedRawRule.capsWords, kRepairedRawRule.capsLetters) &&
        (s.words <= kRepairedRawRule.shortWords ||
         (!own && static_cast<std::int64_t>(s.score[r]) - s.score[kReadCp1251] <
                      kRepairedRawRule.capsLead))) {
        return false;
    }
    if (s.letterPairs[r] < rule.minLetterPairs ||
        !AboveLine(s.score[r], s.pairs, rule.perPair, rule.evidence)) {
        return false;
    }
    const std::int32_t lead = s.words <= rule.shortWords ? rule.shortLead
                              : twin                     ? rule.twinLead
                                                         : rule.lead;
    return static_cast<std::int64_t>(s.score[r]) - s.score[kReadCp1251] >= lead;
}

// Text mostly of ASCII whose 8-bit bytes stand inside words of ASCII letters, as the
// letters with marks of Latin text do.
bool ReadsAsLatin(const BodyStats& b) {
    return 2 * static_cast<std::uint64_t>(b.besideLatin) > b.highBytes &&
           4 * static_cast<std::uint64_t>(b.highBytes) <= b.length;
}

// The ASCII control characters that are no part of text: all but TAB, the line ends and
// form feed.
struct ControlBytes {
    bool is[128];
};

constexpr ControlBytes BuildBinaryControls() {
    ControlBytes m{};
    for (int c = 0; c < 0x20; ++c) {
        m.is[c] = c != '\t' && c != '\n' && c != '\r' && c != '\f';
    }
    m.is[0x7F] = true;
    return m;
}

constexpr ControlBytes kBinaryControl = BuildBinaryControls();

// Binary: more than one control character in 64 bytes.
bool Binary(const BodyStats& b) {
    return 64 * static_cast<std::uint64_t>(b.controls) > b.length;
}

// The label as the message's declared charset is found (DeclaredCharset): utf-8 only
// while UTF-8 is translated, a Latin charset only while TranslateLatin is on; else the
// text is as good as unlabelled.
const Charset* NamedUnder(const BodyLabel& label, const DecoderSwitches& on) {
    if (label.kind != BodyLabelKind::Known) {
        return nullptr;
    }
    return DeclaredCounts(*label.charset, on) ? label.charset : nullptr;
}

// UTF-8 is the text: valid UTF-8 that counts; under a utf-8 label, broken UTF-8 too when
// nearly every 8-bit byte is part of a whole sequence.
bool Utf8IsText(const BodyStats& b, bool labelled, const BodyRule& rule) {
    if (IsUtf8Text(b.raw)) {
        return Utf8Counts(b.raw);
    }
    return labelled && b.utf8Whole > 0 &&
           static_cast<std::uint64_t>(b.utf8Stray) * rule.wholePerStray <= b.utf8Whole;
}

}  // namespace

BodyLabel BodyLabelOf(const char* name, std::size_t length, bool labels) {
    const Charset* row = FindLabel(name, length, labels);
    if (row == nullptr) {
        return {SaysNothing(name, length) ? BodyLabelKind::None : BodyLabelKind::Unlisted, nullptr};
    }
    // "UNKNOWN", and us-ascii, whose text holds no 8-bit byte: a label that says nothing
    // of 8-bit text.
    if (row->kind == CharsetKind::UnknownMarker ||
        (row->kind == CharsetKind::Table && !row->cyrillic)) {
        return {BodyLabelKind::None, nullptr};
    }
    if (row->kind == CharsetKind::Unlisted) {
        return {BodyLabelKind::Unlisted, nullptr};
    }
    return {BodyLabelKind::Known, row};
}

BodyStats WeighBodyText(const unsigned char* text, std::size_t length, const BodyLabel& label) {
    BodyStats b{};
    AddRawText(b.raw, text, length);
    // The same text, in one run as above, in the Latin charset a label names: what its
    // second opinion weighs the Cyrillic readings against.
    const LatinReading* latin =
        label.kind == BodyLabelKind::Known ? LatinReadingOf(*label.charset) : nullptr;
    if (latin != nullptr) {
        AddLatinText(b.latin, *latin, text, length);
        b.latinWeighed = true;
    }
    b.length = static_cast<std::uint32_t>(length);
    // One pass: ASCII a lookup a byte, each 8-bit byte with the sequence it starts.
    bool afterLetter = false;  // the byte before is an ASCII letter
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            b.controls += kBinaryControl.is[c] ? 1 : 0;
            afterLetter = IsAsciiLetter(static_cast<char>(c));
            ++i;
            continue;
        }
        const Utf8Lead lead = Utf8LeadOf(c);
        bool whole = lead.follow > 0 && length - i > lead.follow && text[i + 1] >= lead.low &&
                     text[i + 1] <= lead.high;
        for (std::size_t n = 2; whole && n <= lead.follow; ++n) {
            whole = (text[i + n] & 0xC0) == 0x80;
        }
        // A whole sequence: its first byte beside the letter before, its last beside the
        // one after.
        const std::size_t n = whole ? lead.follow + 1 : 1;
        const bool letterAfter = i + n < length && IsAsciiLetter(static_cast<char>(text[i + n]));
        b.highBytes += static_cast<std::uint32_t>(n);
        b.besideLatin += whole ? (afterLetter ? 1U : 0U) + (letterAfter ? 1U : 0U)
                               : (afterLetter || letterAfter ? 1U : 0U);
        b.utf8Whole += whole ? 1 : 0;
        b.utf8Stray += whole ? 0 : 1;
        afterLetter = false;
        i += n;
    }
    return b;
}

const Charset* BodyCharset(const BodyLabel& label, const BodyStats& stats,
                           const DecoderSwitches& on, const BodyRule& rule) {
    const RawTextStats& s = stats.raw;
    // Left as they are whatever the label says: a text without 8-bit bytes, one in a
    // charset the plug-in cannot read (its bytes are the sender's text in it: no reading
    // of ours is), and binary data, which no reading makes text.
    if (!on.translate || s.highBytes == 0 || label.kind == BodyLabelKind::Unlisted ||
        Binary(stats)) {
        return nullptr;
    }
    // Which reading the label gets is the label's one decision, as for raw header text
    // under a declared charset.
    const Charset* named = NamedUnder(label, on);
    const LabelText weighed{&s, named != nullptr && stats.latinWeighed ? &stats.latin : nullptr};
    const Charset* reading = LabelReading(named, LabelUse::RawText, weighed, on);
    if (reading == nullptr) {
        return nullptr;
    }
    // What is the body's own: a whole letter is translated only where the reading is
    // clearly its text (the header block translates a few words that the label or the
    // detector name); else it stays as it came.
    bool text = false;
    switch (reading->kind) {
        case CharsetKind::Utf8:
            text = Utf8IsText(stats, named != nullptr && named->kind == CharsetKind::Utf8, rule);
            break;
        case CharsetKind::Latin:
            // A charset of another script has no letter model to weigh it by: its label
            // holds, and its letters are written as in the header block.
            text = reading->script != Script::Latin || ReadsAsLatin(stats);
            break;
        case CharsetKind::Table: {
            const int r = ReadingIndex(reading);
            const bool twin = r == kReadMacCyrillic && named == &kMacCyrillic;
            const bool own = named != nullptr && (reading == ReadingOf(named, on) ||
                                                  reading == ReadingOf(RepairedOwn(named), on));
            text = r >= 0 && ReadsAsText(s, r, twin, own, rule);
            break;
        }
        default:
            break;  // Windows-1251: as it is
    }
    return text ? reading : nullptr;
}

bool WouldChange(const Charset& charset, const unsigned char* text, std::size_t length) {
    const LatinKept kept =
        charset.kind == CharsetKind::Latin ? LatinKeeps(charset.upperHalf) : LatinKept{};
    const auto* p = reinterpret_cast<const char*>(text);
    const char* const end = p + length;
    for (p = byte_runs::FindHighByte(p, end); p < end; p = byte_runs::FindHighByte(p + 1, end)) {
        const auto b = static_cast<unsigned char>(*p);
        switch (charset.kind) {
            case CharsetKind::Utf8:
                return true;  // a whole sequence becomes shorter, a broken one "?"
            case CharsetKind::Latin: {
                const ByteFit& f = charset.upperHalf[b - 0x80];
                if (!kept.is[b - 0x80] && (f.length != 1 || f.bytes[0] != b)) {
                    return true;
                }
                break;
            }
            case CharsetKind::Table:
            case CharsetKind::UnknownMarker:
                if (charset.table[b] != b) {
                    return true;
                }
                break;
            default:
                return false;
        }
    }
    return false;
}

std::size_t StretchOf(const unsigned char* text, std::size_t length, bool ends, std::size_t bound) {
    if (ends && length <= bound) {
        return length;
    }
    const std::size_t n = length < bound ? length : bound;
    for (std::size_t k = n; k > 0; --k) {
        if (text[k - 1] == '\n') {
            return k;
        }
    }
    for (std::size_t k = n; k > 0; --k) {
        if (text[k - 1] < 0x80) {
            return k;
        }
    }
    return n;
}

StretchReading ReadBodyStretch(const BodyLabel& label, const unsigned char* text,
                               std::size_t length, bool ends, const DecoderSwitches& on,
                               unsigned char* room, const BodyRule& rule) {
    const std::size_t stretch = StretchOf(text, length, ends, kBodyStretch);
    const Charset* charset = BodyCharset(label, WeighBodyText(text, stretch, label), on, rule);
    if (charset == nullptr || !WouldChange(*charset, text, stretch)) {
        return {nullptr, 0, 0};
    }
    const std::size_t read = StretchOf(text, length, ends, kBodyCheck);
    const std::size_t written = TranslateBodyText(*charset, text, read, room);
    // The stretch a second translation weighs: from the line of the translation's first
    // byte of 0x80 and above.
    const auto* first = reinterpret_cast<const unsigned char*>(byte_runs::FindHighByte(
        reinterpret_cast<const char*>(room), reinterpret_cast<const char*>(room + written)));
    while (first < room + written && first > room && first[-1] != '\n') {
        --first;
    }
    const auto rest = static_cast<std::size_t>(room + written - first);
    const Charset* again = BodyCharset(
        label,
        WeighBodyText(first, StretchOf(first, rest, ends && read == length, kBodyStretch), label),
        on, rule);
    if (again != nullptr && !(again == charset && charset->kind == CharsetKind::Latin)) {
        return {nullptr, 0, 0};
    }
    return {charset, read, written};
}
