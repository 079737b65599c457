// The charset a message's text is read in: the body of a message that is one text, or
// each text part of a multipart one. Its label (the Content-Type's charset) is weighed
// against what the bytes of the text's first stretch read as, and the text is translated
// only where a reading other than Windows-1251 is clearly text and a second translation
// would leave the result as it is. Every decision about a text's charset is BodyCharset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"
#include "decode/message.h"
#include "decode/raw_charset.h"

enum class BodyLabelKind : std::uint8_t {
    None,      // no charset, or one that says nothing: "UNKNOWN", "unknown-8bit", us-ascii
    Known,     // a row of the registry: a Cyrillic charset, UTF-8 or a Latin one
    Unlisted,  // a charset the plug-in does not know: the text is left as it is
};

struct BodyLabel {
    BodyLabelKind kind;
    const Charset* charset;  // Known: its row, else null
};

// The label of a charset parameter's value; `labels`: by the registry's labels too
// (FindCharsetByLabel), as while labels are repaired.
BodyLabel BodyLabelOf(const char* name, std::size_t length, bool labels);

// What the first stretch of a text says about itself: the raw detector's statistics, and
// how much of its 8-bit text is whole UTF-8 (the statistics stop weighing UTF-8 at its
// first broken byte; a body may hold a stray byte in otherwise good UTF-8).
struct BodyStats {
    RawTextStats raw;
    std::uint32_t utf8Whole;  // multi-byte UTF-8 sequences that are whole
    std::uint32_t utf8Stray;  // bytes of 0x80 and above that are no part of one
    // Bytes of 0x80 and above, and of them those next to an ASCII letter: the letters
    // with marks of Latin text stand inside words («Réunion»), Cyrillic letters beside
    // each other.
    std::uint32_t highBytes;
    std::uint32_t besideLatin;
    std::uint32_t length;
    // ASCII control characters but TAB, the line ends and form feed: binary, not text.
    std::uint32_t controls;
};

// The statistics of `length` bytes of text (a stretch that ends at a line end, or the
// whole text: a UTF-8 sequence cut at its end counts as broken).
BodyStats WeighBodyText(const unsigned char* text, std::size_t length);

// When a single-byte reading of a body counts as its text (chosen by measurement:
// docs/MESSAGE_BODIES.md).
struct BodyRule {
    std::uint32_t minLetterPairs;  // letters after a letter in the reading, at least
    std::int32_t perPair;          // its score at least perPair a weighed pair...
    std::int32_t evidence;         // ... plus this
    std::int32_t lead;             // and this much above Windows-1251's reading
    // On text of at most shortWords words, at least shortLead above Windows-1251's.
    std::uint32_t shortWords;
    std::int32_t shortLead;
    // Mac Cyrillic under its own label, whose small letters are Windows-1251's: at least
    // this much above Windows-1251's reading, at any length.
    std::int32_t twinLead;
    // Broken UTF-8 under a utf-8 label is converted (each broken piece "?", as in the
    // header block) only with at least this many whole sequences for each stray byte.
    std::uint32_t wholePerStray;
};

inline constexpr BodyRule kBodyRule = {2, -58, 64, 32, 2, 96, 48, 16};

// The charset a text under `label` is translated by, from the statistics of its first
// stretch; null: it is left as it is (Windows-1251 already, no text in any reading, a
// charset the plug-in does not know, or the switches say so). `on.translate` is
// TranslateBody; `on.utf8`, `on.repairLabels` and `on.latin` mean what they mean for the
// header block. With labels repaired a Cyrillic label gets the second opinion
// (SecondOpinion, after valid UTF-8 that counts), a text without a label the raw
// detector's reading (RepairedRawCharset), and so does a text under a Latin label, which
// is read in its Latin charset only where it reads as Latin text; labels are taken at
// their word otherwise. A single-byte reading counts only where it is text and clearly
// ahead of Windows-1251's, valid UTF-8 only where it counts (Utf8Counts).
const Charset* BodyCharset(const BodyLabel& label, const BodyStats& stats,
                           const DecoderSwitches& on, const BodyRule& rule = kBodyRule);

// Whether translating `length` bytes by `charset` would change any of them.
bool WouldChange(const Charset& charset, const unsigned char* text, std::size_t length);

// A text's charset decided on its first stretch (`length` bytes, cut at a line end or
// the whole text), and the stretch translated into `room` (TranslatedSizeFor(charset,
// length) bytes, kLongestByteFit times `length` at most).
struct StretchReading {
    const Charset* charset;  // null: the text is left as it is (room holds nothing)
    std::size_t length;      // of the translated stretch in room
};

// BodyCharset on the stretch, kept only when it changes the stretch and BodyCharset on
// the translated stretch, as a second translation would see it, changes nothing: twice
// is once.
StretchReading ReadBodyStretch(const BodyLabel& label, const unsigned char* text,
                               std::size_t length, const DecoderSwitches& on, unsigned char* room,
                               const BodyRule& rule = kBodyRule);
