#include "decode/label_reading.h"

namespace {

// Under a label as it was taken before labels were repaired: the label's word.
const Charset* AsLabelled(const Charset* label, LabelUse use, const DecoderSwitches& on) {
    return ReadingOf(use == LabelUse::Unknown && label == nullptr ? &kUnknown : label, on);
}

// The second opinion on the label's own reading (RepairedOwn), by the label's script;
// with no text weighed, the label holds.
const Charset* Opinion(const Charset& own, const LabelText& text, bool utf8) {
    if (text.stats == nullptr) {
        return &own;
    }
    if (own.script == Script::Latin && own.kind == CharsetKind::Latin) {
        return text.latin != nullptr ? SecondOpinion(*text.stats, *text.latin, own, utf8) : &own;
    }
    return SecondOpinion(*text.stats, own, utf8);
}

// How raw text is read: as labels were taken before they were repaired, or repaired.
struct RawTextRule {
    // Valid UTF-8 counts only when it reads as plausible text (Utf8Counts), not whenever it
    // holds a multi-byte sequence (IsUtf8Text); a declared charset gets its second opinion.
    bool repaired;
    RawDetectRule detect;  // the detector's clear reading without a declared charset
};
constexpr RawTextRule kAsLabelledRawText{false, kRawDetectRule};
constexpr RawTextRule kRepairedRawText{true, kRepairedRawRule};

// Raw text under the declared charset `label` (null: none): UTF-8 when it counts; else the
// declared charset, a Cyrillic or a Latin one (its second opinion, by `rule`; windows-1251:
// left as it is); else the detector's clear reading. A declared us-ascii says the body
// holds no 8-bit text at all: it tells nothing of 8-bit header text, which the detector
// reads instead. With nothing weighed, the declared charset alone.
const Charset* RawTextReading(const Charset* label, const LabelText& text, const RawTextRule& rule,
                              const DecoderSwitches& on) {
    const RawTextStats* stats = text.stats;
    if (stats != nullptr && on.utf8 && (rule.repaired ? Utf8Counts(*stats) : IsUtf8Text(*stats))) {
        return ReadingOf(&kUtf8, on);
    }
    if (label != nullptr && (label->cyrillic || label->kind == CharsetKind::Latin)) {
        const bool weighed = rule.repaired && stats != nullptr && label->script != Script::Other;
        const Charset* reading = weighed ? Opinion(*RepairedOwn(label), text, on.utf8) : label;
        return reading->kind == CharsetKind::Windows1251 ? nullptr : ReadingOf(reading, on);
    }
    return stats != nullptr ? ReadingOf(RowOf(DetectRawCharset(*stats, rule.detect)), on) : nullptr;
}

}  // namespace

const Charset* WeighedLabelReading(const Charset* label, LabelUse use, LabelText text,
                                   const DecoderSwitches& on) {
    if (use == LabelUse::Word) {
        const Charset* word = UnweighedWordReading(label, on);
        if (word == nullptr || word == &kUnlisted || word->kind == CharsetKind::UnknownMarker ||
            text.stats == nullptr) {
            return word;
        }
    }
    if (use == LabelUse::RawText) {
        return RawTextReading(label, text,
                              RepairsLabels(on) ? kRepairedRawText : kAsLabelledRawText, on);
    }
    if (!RepairsLabels(on)) {
        return AsLabelled(label, use, on);
    }
    const bool utf8 = on.utf8;
    if (use == LabelUse::PlainSubject) {
        if (label == nullptr) {
            return nullptr;
        }
        return ReadingOf(label->cyrillic || label->script == Script::Latin
                             ? Opinion(*RepairedOwn(label), text, utf8)
                             : label,
                         on);
    }
    // A word's label, or the declared charset over «UNKNOWN» words.
    return ReadingOf(Opinion(*RepairedOwn(label != nullptr ? label : &kUnknown), text, utf8), on);
}

bool IsWindows1251UnderLatinLabel(const RawTextStats& stats, const LatinTextStats& latin,
                                  const Charset& label) {
    return LatinReadingOf(label) != nullptr &&
           SecondOpinion(stats, latin, label, false) == &kWindows1251;
}
