// The decoding switches of one translation: plain values, made once at the entry from
// the options, read by every decoding step and changed by none.
#pragma once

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

// Raw 8-bit header text outside words is read in a charset (TranslateRawText does it).
constexpr bool ReadsRawText(const DecoderSwitches& on) {
    return on.raw && on.translate;
}

constexpr bool RepairsLabels(const DecoderSwitches& on) {
    return on.repairLabels && on.translate;
}

constexpr bool WritesBestFit(const DecoderSwitches& on) {
    return on.latin && on.translate;
}
