// The charset a message's text is read in: the body of a message that is one text, or
// each text part of a multipart one. Its label (the Content-Type's charset) is weighed
// against what the bytes of the text's first stretch read as, and the text is translated
// only where a reading other than Windows-1251 is clearly text and a second translation
// would leave the result as it is. Every decision about a text's charset is BodyCharset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"
#include "decode/latin_text.h"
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
    // The text read in the Latin charset of its label (one of a Latin script), weighed
    // by the Latin letter model: what a Latin label's second opinion asks.
    LatinTextStats latin;
    bool latinWeighed;
};

// The statistics of `length` bytes of text (a stretch that ends at a line end, or the
// whole text: a UTF-8 sequence cut at its end counts as broken), under `label`.
BodyStats WeighBodyText(const unsigned char* text, std::size_t length, const BodyLabel& label);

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
// header block. Which reading the label gets is LabelReading's (decode/label_reading.h),
// as for raw header text under a declared charset: the label is found as the declared
// charset is, and an absent or empty one is no label. What is the body's own is whether
// that reading is the text: a single-byte one only where it is text and clearly ahead of
// Windows-1251's (`rule`), UTF-8 only where it counts (broken UTF-8 under a utf-8 label
// when nearly all of it is whole), a Latin charset only over Latin text; binary data, and
// a charset the plug-in does not know, are left as they are.
const Charset* BodyCharset(const BodyLabel& label, const BodyStats& stats,
                           const DecoderSwitches& on, const BodyRule& rule = kBodyRule);

// Whether translating `length` bytes by `charset` would change any of them.
bool WouldChange(const Charset& charset, const unsigned char* text, std::size_t length);

// What a text's charset is decided on: from the line of its first byte of 0x80 and above,
// this many bytes. Some 120 words of Russian: a few words settle the decision, far fewer
// than these; each byte of 0x80 and above weighed costs its six readings, and the
// decision weighs the stretch twice (about 30 µs a text; 4 KiB cost a mailbox of short
// 8-bit messages 2.5 times as much, docs/MESSAGE_BODIES.md).
inline constexpr std::size_t kBodyStretch = 1024;
// And what it translates to weigh the stretch a second translation would weigh: enough for
// 1 KiB of it however much the charset shrinks the text (UTF-8 four bytes to one at most).
inline constexpr std::size_t kBodyCheck = std::size_t{8} * 1024;

// A stretch of `length` bytes of text: all of them when the text ends with them (`ends`)
// and they are at most `bound`, else at most `bound` cut after the last line feed (else
// after the last byte below 0x80: no character is cut).
std::size_t StretchOf(const unsigned char* text, std::size_t length, bool ends, std::size_t bound);

// A text's charset, decided on its first stretch, and the text translated from there.
struct StretchReading {
    const Charset* charset;  // null: the text is left as it is (room holds nothing)
    std::size_t read;        // bytes of the text translated into room
    std::size_t written;     // their translation's length in room
};

// `text` is a text from the line of its first byte of 0x80 and above, `length` bytes of it
// (all the rest of the text when `ends`). BodyCharset on its stretch (StretchOf, to
// kBodyStretch) is kept only when it changes the stretch and a second translation would
// change nothing: the text to kBodyCheck is translated into `room` (kLongestByteFit times
// its length) and BodyCharset on the stretch a second translation would weigh, the
// translation's own, must leave it as it is (no charset, or the same Latin one, whose
// body fits are their own fixed points). Twice is once.
StretchReading ReadBodyStretch(const BodyLabel& label, const unsigned char* text,
                               std::size_t length, bool ends, const DecoderSwitches& on,
                               unsigned char* room, const BodyRule& rule = kBodyRule);
