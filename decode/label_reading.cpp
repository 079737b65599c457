#include "decode/label_reading.h"

namespace {

// Under a label as it was taken before labels were repaired: the label's word.
const Charset* AsLabelled(const Charset* label, LabelUse use, const LabelText& text,
                          const DecoderSwitches& on) {
    switch (use) {
        case LabelUse::Word:
            return ReadingOf(label, on);
        case LabelUse::Unknown:
            return ReadingOf(label != nullptr ? label : &kUnknown, on);
        case LabelUse::PlainSubject:
            return ReadingOf(label, on);
        case LabelUse::RawText:
            break;
    }
    // Raw text: UTF-8 when it is valid UTF-8 holding a multi-byte sequence; else the
    // declared charset, a Cyrillic or a Latin one (windows-1251: left as it is); else the
    // detector's clear reading. A declared us-ascii says the body holds no 8-bit text at
    // all: it tells nothing of 8-bit header text, which the detector reads instead.
    // With nothing weighed, the declared charset alone.
    if (text.stats != nullptr && on.utf8 && IsUtf8Text(*text.stats)) {
        return ReadingOf(&kUtf8, on);
    }
    if (label != nullptr && (label->cyrillic || label->kind == CharsetKind::Latin)) {
        return label->kind == CharsetKind::Windows1251 ? nullptr : ReadingOf(label, on);
    }
    return text.stats != nullptr ? ReadingOf(CharsetOf(DetectRawCharset(*text.stats)), on)
                                 : nullptr;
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
    if (!RepairsLabels(on)) {
        return AsLabelled(label, use, text, on);
    }
    const bool utf8 = on.utf8;
    switch (use) {
        case LabelUse::Word:
        case LabelUse::Unknown:
            return ReadingOf(
                Opinion(*RepairedOwn(label != nullptr ? label : &kUnknown), text, utf8), on);
        case LabelUse::PlainSubject:
            if (label == nullptr) {
                return nullptr;
            }
            return ReadingOf(label->cyrillic || label->script == Script::Latin
                                 ? Opinion(*RepairedOwn(label), text, utf8)
                                 : label,
                             on);
        case LabelUse::RawText:
            break;
    }
    // Raw text: valid UTF-8 when it counts; else the declared charset's second opinion;
    // else the detector's reading, with its rule for short text.
    if (text.stats == nullptr) {
        return AsLabelled(label, use, text, on);
    }
    const RawTextStats& raw = *text.stats;
    if (label != nullptr && (label->cyrillic || label->kind == CharsetKind::Latin)) {
        if (utf8 && Utf8Counts(raw)) {
            return ReadingOf(&kUtf8, on);
        }
        const Charset* reading =
            label->script == Script::Other ? label : Opinion(*RepairedOwn(label), text, utf8);
        return reading->kind == CharsetKind::Windows1251 ? nullptr : ReadingOf(reading, on);
    }
    return ReadingOf(RepairedRawCharset(raw, utf8), on);
}

bool IsWindows1251UnderLatinLabel(const RawTextStats& stats, const LatinTextStats& latin,
                                  const Charset& label) {
    return LatinReadingOf(label) != nullptr &&
           SecondOpinion(stats, latin, label, false) == &kWindows1251;
}
