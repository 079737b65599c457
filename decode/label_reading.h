// Which reading a charset label gets under which switches: the one decision every label
// passes through, the charset of an encoded word, the declared charset over raw header
// text and a plain subject, and what «UNKNOWN» words are read in. The pre-read gathers
// the evidence (decode/header_stats.h), ReadMessage asks this once per message for each
// label it weighed, and the scanner asks it for the others; none decides on its own.
#pragma once

#include <cstdint>

#include "decode/charsets.h"
#include "decode/latin_text.h"
#include "decode/message.h"
#include "decode/raw_charset.h"

// What the label stands over.
enum class LabelUse : std::uint8_t {
    Word,     // an encoded word's charset: null, not decoded; kUnlisted, decoded untranslated
    Unknown,  // the declared charset (null: none) over «UNKNOWN» words
    RawText,  // the declared charset (null: none) over raw 8-bit header text: null, left as it is
    PlainSubject,  // the declared charset over a subject without words: null, left as it is
};

// What the message says of the label's text, while labels are repaired: the statistics
// of its Cyrillic readings, and of its reading in the label's Latin charset (for a label
// of a Latin script). Null: nothing of it was weighed, and the label holds.
struct LabelText {
    const RawTextStats* stats = nullptr;
    const LatinTextStats* latin = nullptr;
};

// A word's label with nothing of its text weighed: whether the word is decoded (null: not;
// kUnlisted: untranslated) and, if so, the label's own reading (KOI8-U's for "koi8-r" while
// labels are repaired). A word labelled utf-8 is known while UTF-8 is, whatever
// IgnoreCharSet says; so is one in a charset of another script while TranslateLatin is.
inline const Charset* UnweighedWordReading(const Charset* label, const DecoderSwitches& on) {
    const bool known =
        label != nullptr && (label->kind == CharsetKind::Utf8    ? on.translate && on.utf8
                             : label->kind == CharsetKind::Latin ? WritesBestFit(on)
                                                                 : true);
    if (!known) {
        return on.ignoreCharset ? &kUnlisted : nullptr;
    }
    if (label->kind == CharsetKind::Unlisted || label->kind == CharsetKind::Declared) {
        return label;
    }
    return ReadingOf(RepairsLabels(on) ? RepairedOwn(label) : label, on);
}

// LabelReading where something of the text was weighed.
const Charset* WeighedLabelReading(const Charset* label, LabelUse use, LabelText text,
                                   const DecoderSwitches& on);

// The charset text under `label` (a registry row; for Unknown, RawText and PlainSubject
// the declared charset or null) is read in. With labels repaired the bytes may overrule
// the label (SecondOpinion, by its script); the reading is the one ReadingOf gives.
// Inline: the scanner asks it for every word whose label the message did not settle.
inline const Charset* LabelReading(const Charset* label, LabelUse use, LabelText text,
                                   const DecoderSwitches& on) {
    return use == LabelUse::Word && text.stats == nullptr
               ? UnweighedWordReading(label, on)
               : WeighedLabelReading(label, use, text, on);
}

// Whether 8-bit text under a label of a Latin script (`label`, e.g. the iso-8859-1 the mail
// client writes over Windows-1251) is Windows-1251 Cyrillic rather than text of the label's
// script: the second opinion's own question, for callers that hold the bytes themselves.
bool IsWindows1251UnderLatinLabel(const unsigned char* text, std::size_t length,
                                  const Charset& label);
