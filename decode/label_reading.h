// What a charset label means under the switches: the one lookup every label passes
// through, from its name to the registry row (FindLabel), whether its words are weighed
// (WeighsLabel), and the reading it gets: the charset of an encoded word, the declared
// charset over raw header text and a plain subject, and what «UNKNOWN» words are read in.
// Best fit is a property of the reading returned (ReadingOf), never a flag beside it. The
// pre-read (decode/header_stats.h), ReadMessage, the scanner and the body ask this; none
// decides on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"
#include "decode/latin_text.h"
#include "decode/raw_charset.h"
#include "decode/switches.h"

// The registry row a label names under the switches: its own names, and while labels are
// repaired the further labels mailers write (FindCharsetByLabel); null: none. Whether the
// row counts under the switches is the reading's to say. The switches are read only for a
// name that is none of the registry's own (the scanner asks for every word).
inline const Charset* FindLabel(const char* name, std::size_t length, const DecoderSwitches& on) {
    const Charset* charset = FindCharset(name, length);
    return charset != nullptr || !RepairsLabels(on) ? charset : FindCharsetByLabel(name, length);
}

// The same for a body text's label, whose further labels count when `byLabels` says so.
inline const Charset* FindLabel(const char* name, std::size_t length, bool byLabels) {
    const Charset* charset = FindCharset(name, length);
    return charset != nullptr || !byLabels ? charset : FindCharsetByLabel(name, length);
}

// Whether a charset declared by a Content-Type (the header block's or a body text's)
// counts under the switches: utf-8 while UTF-8 is known, a Latin charset while
// TranslateLatin is on, every other row as it is. Unlike a word's label (UnweighedWordReading),
// utf-8 asks no TranslateHeaders: the body's switches have their own master.
inline bool DeclaredCounts(const Charset& row, const DecoderSwitches& on) {
    return (row.kind != CharsetKind::Utf8 || on.utf8) &&
           (row.kind != CharsetKind::Latin || WritesBestFit(on));
}

// How text in a charset of the registry is read under the switches: while TranslateLatin
// is on, UTF-8 best fit and the Cyrillic tables with their signs best fit; every other
// charset as it is. Every reading this file returns comes through here, so a reading's
// `bestFit` says how it is written.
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

// A label's own reading while labels are repaired: KOI8-R (and "UNKNOWN", read as KOI8-R)
// with KOI8-U's table (its eight letters sit where KOI8-R has box drawing, which no header
// text holds).
inline const Charset* RepairedOwn(const Charset* label) {
    return label == &kKoi8r || label == &kUnknown ? &kKoi8u : label;
}

// Whether the words of `label` (a registry row or null) are weighed for the second
// opinion: while labels are repaired, every row with a Cyrillic reading ("UNKNOWN"
// included; utf-8 while UTF-8 is known) and, while TranslateLatin is on, the Latin
// charsets of a Latin script. A label beyond them keeps its word.
inline bool WeighsLabel(const Charset* label, const DecoderSwitches& on) {
    if (!RepairsLabels(on) || label == nullptr || (label->kind == CharsetKind::Utf8 && !on.utf8)) {
        return false;
    }
    return label->cyrillic || (WritesBestFit(on) && label->kind == CharsetKind::Latin &&
                               label->script == Script::Latin);
}

// The Latin charset the words of a weighed label are read in by the Latin letter model,
// while TranslateLatin is on: the label's own ("UNKNOWN": windows-1252's, the Latin
// charset mailers declare); null: none.
inline const LatinReading* WordsLatinReading(const Charset* label, const DecoderSwitches& on) {
    return WritesBestFit(on) ? LatinReadingOf(label == &kUnknown ? kWindows1252 : *label) : nullptr;
}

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
    if (label->kind == CharsetKind::Unlisted || label->kind == CharsetKind::UnknownMarker) {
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
// script: the second opinion's own question, for callers that weigh the text themselves
// (the outgoing labels, over the runs of a message); `latin` read in the label's charset
// (LatinReadingOf), over the same runs as `stats`.
bool IsWindows1251UnderLatinLabel(const RawTextStats& stats, const LatinTextStats& latin,
                                  const Charset& label);
