// What one message is, read once from its header block before anything of it is decoded,
// and the context every decoding step of its translation reads: the switches from the
// options and that reading. Nothing here is filled in later by whoever asks first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"
#include "decode/header_stats.h"
#include "decode/raw_charset.h"

struct DecoderSwitches {
    bool ignoreCharset;  // words in charsets the registry lacks are decoded, untranslated
    bool translate;      // decoded text is translated to Windows-1251
    bool utf8;           // UTF-8 is known: words labelled utf-8, a declared utf-8
    bool raw = false;    // with `translate`: raw 8-bit text outside words is translated too
    // With `translate`: charset labels are hints that the bytes may overrule, and every
    // label a mailer writes for a known charset finds it.
    bool repairLabels = false;
    // With `translate`: the Latin charsets are known, and what Windows-1251 lacks is
    // written as close as it comes (UTF-8 too).
    bool latin = false;
};

constexpr bool TranslatesRawText(const DecoderSwitches& on) {
    return on.raw && on.translate;
}

constexpr bool RepairsLabels(const DecoderSwitches& on) {
    return on.repairLabels && on.translate;
}

constexpr bool WritesBestFit(const DecoderSwitches& on) {
    return on.latin && on.translate;
}

// How text in a charset of the registry is read under the switches: while TranslateLatin
// is on, UTF-8 best fit and the Cyrillic tables with their signs best fit; every other
// charset as it is.
// Inline: the scanner asks for every word.
inline const Charset* ReadingOf(const Charset* charset, const DecoderSwitches& on) {
    if (charset == nullptr || !WritesBestFit(on)) {
        return charset;
    }
    if (charset->kind == CharsetKind::Utf8) {
        return &kUtf8BestFit;
    }
    return charset->bestFitReading != nullptr ? charset->bestFitReading : charset;
}

enum class DeclaredStatus : std::uint8_t {
    Found,               // a charset of the registry (UTF-8 and Latin ones only while known)
    NoHeaderText,        // no raw header block
    NoContentType,       // no "content-type" anywhere
    NotAtLineStart,      // "content-type" only inside lines (such as "X-Content-Type:")
    HtmlType,            // its first line mentions "html": never a declared charset
    NoCharsetParameter,  // no "charset" in the field (its first line and continuations)
    NoValue,             // "charset" with nothing after it
    UnknownValue,        // a value the registry lacks
};

struct DeclaredLookup {
    DeclaredStatus status;
    const Charset* charset;  // when found, else null
};

// The charset named by the Content-Type header of `rawHeaders` (may be null), on any
// line of the field, ignoring ASCII case; "utf-8" counts only when `utf8` is set, a Latin
// charset only when `latin` is; with `labels`, by the registry's labels too
// (FindCharsetByLabel).
DeclaredLookup DeclaredCharset(const char* rawHeaders, bool utf8, bool labels = false,
                               bool latin = false);

// A label whose words the message's bytes read in another charset.
struct LabelReading {
    const Charset* label;
    const Charset* reading;
};

// What a message's header block says of its charsets.
struct MessageCharsets {
    DeclaredLookup declared;
    // Words labelled "UNKNOWN" are read in the declared charset, else as KOI8-R (with
    // labels repaired, in the second opinion on that).
    const Charset* unknownWords;
    // A subject without encoded words is translated by the declared charset, unless raw
    // text is translated (then the scanner read it already); null: left as it is.
    const Charset* plainSubject;
    // Raw 8-bit header text outside words is read in this charset; null: left as it is.
    const Charset* rawText;
    // With labels repaired: the labels the second opinion overruled, and their readings.
    LabelReading overruled[kMaxLabels];
    std::uint8_t overruledCount;
};

// A label's own reading while labels are repaired: KOI8-R (and "UNKNOWN", read as KOI8-R)
// with KOI8-U's table (its eight letters sit where KOI8-R has box drawing, which no header
// text holds).
inline const Charset* RepairedOwn(const Charset* label) {
    return label == &kKoi8r || label == &kUnknown ? &kKoi8u : label;
}

// The reading ReadMessage settled for the words of `label` from their evidence, or null
// where it settled none (then LabelReading, decode/label_reading.h, says it without).
inline const Charset* WeighedReading(const MessageCharsets& message, const Charset* label) {
    for (std::uint8_t i = 0; i < message.overruledCount; ++i) {
        if (message.overruled[i].label == label) {
            return message.overruled[i].reading;
        }
    }
    return nullptr;
}

struct DecodeContext {
    DecoderSwitches switches;
    MessageCharsets message;
};

// What the pre-read gathers for these switches: raw text while it is translated or
// labels are repaired, the words of each label while labels are repaired.
HeaderStats HeaderStatsFor(const DecoderSwitches& switches);

// Reads what a message is from the host's raw header block (may be null: then nothing is
// declared) and from `stats`, what the pre-read gathered of the header block, the
// host's or the message file's own. Raw text is UTF-8 when it is valid UTF-8 holding a
// multi-byte sequence and UTF-8 is known; else in the declared charset when that is a
// Cyrillic or a Latin one (windows-1251: left as it is); else in the reading the detector
// finds clearly ahead, if any. With labels repaired every label, the declared Cyrillic
// charset's too, gets the second opinion of its text (SecondOpinion), and valid UTF-8
// counts only when it reads as plausible text, or no single-byte reading does
// (Utf8Counts). UTF-8 is read best fit while TranslateLatin is on (ReadingOf).
DecodeContext ReadMessage(DecoderSwitches switches, const char* rawHeaders,
                          const HeaderStats& stats);

// Translates raw 8-bit text in place through `charset` (UTF-8 is converted, a Latin
// charset written best fit; the text has room for TranslatedSizeFor); returns the new
// length and sets *changed when a byte changed.
std::size_t TranslateRawText(const Charset& charset, char* text, std::size_t length, bool* changed);
