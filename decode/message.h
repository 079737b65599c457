// What one message is, read once from its header block before anything of it is decoded,
// and the context every decoding step of its translation reads: the switches from the
// options and that reading. Nothing here is filled in later by whoever asks first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"
#include "decode/header_block.h"
#include "decode/header_stats.h"
#include "decode/switches.h"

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
// line of the field, ignoring ASCII case, found and counted as the label lookup says
// (FindLabel, DeclaredCounts).
DeclaredLookup DeclaredCharset(const char* rawHeaders, const DecoderSwitches& on);

// A label whose words the message's bytes read in another charset.
struct OverruledLabel {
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
    OverruledLabel overruled[kMaxLabels];
    std::uint8_t overruledCount;
};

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

// Reads what a message is from its header block (header_block.h), in one call: gathers
// what the switches ask of it (GatherHeaderStats) and decides from that alone
// (DecideMessage).
DecodeContext ReadMessage(DecoderSwitches switches, const HeaderBlock& block);

// The decision of ReadMessage, from what was gathered of the block, `stats`, and the host's
// raw block (may be null: then nothing is declared). Raw text is UTF-8 when it is valid
// UTF-8 holding a multi-byte sequence and UTF-8 is known; else in the declared charset
// when that is a Cyrillic or a Latin one (windows-1251: left as it is); else in the reading
// the detector finds clearly ahead, if any. With labels repaired every label, the declared
// Cyrillic charset's too, gets the second opinion of its text (SecondOpinion), and valid
// UTF-8 counts only when it reads as plausible text, or no single-byte reading does
// (Utf8Counts). Each reading is the one the label lookup gives (label_reading.h).
// Apart from ReadMessage, only for tests of the decision on statistics they make.
DecodeContext DecideMessage(DecoderSwitches switches, const char* hostBlock,
                            const HeaderStats& stats);
