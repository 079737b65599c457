// The charset of raw 8-bit header text, written without encoded words: valid UTF-8,
// or the reading among KOI8-R, KOI8-U, CP866, ISO-8859-5 and Windows-1251 that makes
// the most plausible Russian or Ukrainian text (decode/letter_model.h). The same
// statistics, gathered over the decoded text of a label's words, give the second
// opinion on that label.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"
#include "decode/latin_text.h"

// The single-byte readings weighed, in the order of RawTextStats' arrays: each maps a
// byte to Windows-1251 through its charset's table (Windows-1251 maps it to itself).
// Mac Cyrillic is weighed for the labels that name it; raw text is never taken for it.
// kNoReading, past the weighed ones, is the detector's answer when text stays as it is.
enum RawReading : std::uint8_t {
    kReadKoi8r,
    kReadKoi8u,
    kReadCp866,
    kReadIso88595,
    kReadCp1251,
    kReadMacCyrillic,
    kRawReadingCount,
    kNoReading = kRawReadingCount
};

// The registry's row of a reading, or null for kNoReading.
const Charset* RowOf(RawReading reading);

// What raw header text says about itself, gathered over every raw run of a header
// block. A plain value: zero-initialised is empty.
struct RawTextStats {
    // Each reading's plausibility: the model's log weights summed over every pair of
    // neighbouring characters that holds a byte of 0x80 and above (the pairs of ASCII
    // characters weigh the same in every reading).
    std::int32_t score[kRawReadingCount];
    // Letters (bytes of 0x80 and above) that follow a letter, in each reading.
    std::uint32_t letterPairs[kRawReadingCount];
    // Capitals that follow a small letter, in each reading: a case no word has («мЮГЮД»,
    // KOI8-R read as Windows-1251).
    std::uint32_t caseBreaks[kRawReadingCount];
    std::uint32_t letters[kRawReadingCount];       // in each reading
    std::uint32_t smallLetters[kRawReadingCount];  // of them, small ones
    // The alphabets each reading's letters belong to: bit 0 set by a letter only Russian,
    // Ukrainian, Belarusian and Bulgarian have (ё й щ ъ ы ь э ю я ґ є і ї ў), bit 1 by one
    // only Serbian and Macedonian have (ђ ѓ ј љ њ ћ ќ џ ѕ). Both: a text of no language
    // («ћаксимальное», Windows-1251 read as Mac Cyrillic).
    std::uint8_t alphabets[kRawReadingCount];
    std::uint32_t pairs;      // pairs weighed
    std::uint32_t highBytes;  // bytes of 0x80 and above weighed (at most kWeighedHighBytes)
    // Words of 8-bit text: weighed bytes that follow an ASCII character other than a
    // letter or a digit, or start a run.
    std::uint32_t words;
    // The UTF-8 reading, weighed as the others while the text is valid UTF-8: each pair
    // of neighbouring characters one of which is a multi-byte character, read as its
    // Windows-1251 character (a Latin letter Windows-1251 lacks as an ASCII letter).
    std::int32_t utf8Score;
    std::uint32_t utf8LetterPairs;
    std::uint32_t utf8Pairs;
    std::uint32_t utf8Characters;    // multi-byte characters weighed
    std::uint32_t utf8Letters;       // of them, Cyrillic letters of the model
    std::uint32_t utf8LatinLetters;  // and Latin-1 letters
    // Pairs of a multi-byte character and a letter (ASCII or not): a Latin letter or a
    // quote inside text, not on its own.
    std::uint32_t utf8BesideLetters;
    bool utf8Broken;     // a byte seen so far is no part of valid UTF-8
    bool utf8Multibyte;  // a UTF-8 sequence of two bytes or more began

    bool operator==(const RawTextStats&) const = default;
};

// Adds one run of header text (a whole header block, or one line at a time; ASCII
// included: it is the separator between words). Runs never share a character: a run
// boundary is a word boundary, and a UTF-8 sequence cut by it is broken.
void AddRawText(RawTextStats& stats, const unsigned char* text, std::size_t length);

// AddRawText in two halves, for text whose single-byte readings are seldom asked for
// (words labelled utf-8): AddUtf8Text weighs the UTF-8 reading and counts the high bytes
// and words; AddSingleByteText, over the same runs in the same order, later weighs the
// others, `weighed` counting its high bytes from 0. Both over every run, the statistics
// are AddRawText's.
void AddUtf8Text(RawTextStats& stats, const unsigned char* text, std::size_t length);
void AddSingleByteText(RawTextStats& stats, std::uint32_t* weighed, const unsigned char* text,
                       std::size_t length);

// True when every byte seen so far forms valid UTF-8 and at least one multi-byte
// sequence was seen.
bool IsUtf8Text(const RawTextStats& stats);

// When a reading counts as clearly the most plausible (chosen by measurement:
// docs/RAW_HEADERS.md).
struct RawDetectRule {
    std::uint32_t minLetterPairs;  // letters after a letter in the winning reading, at least
    std::int32_t minLead;          // its score above every other reading's, at least
    // Its score must reach perPair for each weighed pair plus evidence: text read at
    // random scores below perPair a pair, and the shorter the text the likelier such a
    // reading passes by chance.
    std::int32_t perPair;
    std::int32_t evidence;
    // On text of at most shortWords words the winner must also be this far ahead of
    // Windows-1251, the mail client's own reading (0: no such demand): abbreviations in
    // capitals («ООО», «ФОП») read as other letters in KOI8-R too.
    std::uint32_t shortWords = 0;
    std::int32_t shortLead = 0;
    // On text of at most capsWords words whose Windows-1251 reading is abbreviations
    // (capitals only, at most capsLetters letters a word: «ООО ФОП», «ДП ЧП»), Windows-1251
    // stays on short text (shortWords) and the winner must be capsLead ahead of it on longer.
    std::uint32_t capsWords = 0;
    std::uint32_t capsLetters = 0;
    std::int32_t capsLead = 0;
};

inline constexpr RawDetectRule kRawDetectRule = {2, 48, -58, 192};

// A rule with its demands on short text and on abbreviations added.
constexpr RawDetectRule WithShortText(RawDetectRule rule, std::uint32_t shortWords,
                                      std::int32_t shortLead, std::uint32_t capsWords,
                                      std::uint32_t capsLetters, std::int32_t capsLead) {
    rule.shortWords = shortWords;
    rule.shortLead = shortLead;
    rule.capsWords = capsWords;
    rule.capsLetters = capsLetters;
    rule.capsLead = capsLead;
    return rule;
}

// The same while charset labels are repaired, with the demands on short text.
inline constexpr RawDetectRule kRepairedRawRule = WithShortText(kRawDetectRule, 2, 96, 3, 3, 96);

// Of KOI8-R, KOI8-U, CP866, ISO-8859-5 and Windows-1251, the reading that is clearly
// the most plausible Russian or Ukrainian text, when there are enough letters;
// kNoReading for Windows-1251 ahead, no clear winner, too few letters, or text that is
// not Cyrillic. KOI8-U only where its Ukrainian letters make it more plausible than
// KOI8-R.
RawReading DetectRawCharset(const RawTextStats& stats, const RawDetectRule& rule = kRawDetectRule);

// When valid UTF-8 reads as plausible text: a letter among its multi-byte characters,
// and its score at least perPair for each of its pairs plus evidence. Without a label it
// also counts with at least sureContinuations continuation bytes where no single-byte
// reading is plausible text (a letter after a letter, and perPair a pair plus
// singleByteEvidence): an emoji alone is still UTF-8, a lone pair of bytes is not.
struct Utf8Rule {
    std::int32_t perPair;
    std::int32_t evidence;
    std::uint32_t sureContinuations;
    std::int32_t singleByteEvidence;
};

// When Cyrillic text overrules a label of a Latin script (chosen by measurement:
// docs/CHARSET_LABELS.md): the likeliest Cyrillic reading, Windows-1251 unless another
// is `cp1251Lead` ahead of it, is plausible on its own (letter pairs, and a score of
// perPair a pair plus evidence) and scores `margin` more than the Latin letter model
// gives the label's own reading of the same pairs (LatinTextStats).
struct LatinRule {
    std::uint32_t minLetterPairs;
    std::int32_t perPair;
    std::int32_t evidence;
    std::int32_t margin;
    std::int32_t cp1251Lead;
};

// When the bytes overrule a label (chosen by measurement: docs/RAW_HEADERS.md).
struct LabelRule {
    // Another single-byte reading is clearly the most plausible of the others...
    RawDetectRule clear;
    // ... and scores this much above the label's own.
    std::int32_t margin;
    // Windows-1251 and Mac Cyrillic, whose small letters are the same: the one a label
    // does not name wins when it reads more letters after letters and scores this much
    // above the one it names.
    std::int32_t twinMargin;
    Utf8Rule utf8;
    LatinRule latin;
    // On text of at most shortWords words whose label's reading has a case no word has
    // («мЮГЮД») and another's has not, that other one needs only `brokenCaseEvidence`
    // where `clear` asks its evidence, and no margin.
    std::uint32_t shortWords;
    std::int32_t brokenCaseEvidence;
    // On text of at most capsWords words whose label's reading is abbreviations (capitals
    // only, at most capsLetters letters a word: «ООО ФОП», «ДП ЧП», which read as small
    // words in another charset: «ннн тно», «до во»), another reading needs capsMargin
    // where it needs `margin`.
    std::uint32_t capsWords;
    std::uint32_t capsLetters;
    std::int32_t capsMargin;
    // Where the label's reading is no text (no letter after a letter, a score below the
    // line of random text, letters of no one alphabet), another needs only this evidence
    // where `clear` asks its own, and no margin: it needs to be plausible on its own.
    std::int32_t noTextEvidence;
};

// The raw detector's clear winner, a little less strict a pair: a label's other reading
// is weighed against the label's own as well.
constexpr RawDetectRule WithPerPair(RawDetectRule rule, std::int32_t perPair) {
    rule.perPair = perPair;
    return rule;
}

inline constexpr LabelRule kLabelRule = {WithPerPair(kRawDetectRule, -54),
                                         96,
                                         0,
                                         {-58, -64, 1, -32},
                                         {1, -50, 0, 64, 48},
                                         2,
                                         0,
                                         3,
                                         3,
                                         320,
                                         64};

// Abbreviations in reading `r`: at most `words` words, capitals only, at most `letters`
// letters a word (a word of n letters has n - 1 letters after letters).
bool Abbreviations(const RawTextStats& stats, int r, std::uint32_t words, std::uint32_t letters);

// Valid UTF-8 that counts as UTF-8 without a label: its decoded text plausible (Cyrillic,
// or Latin letters Windows-1251 lacks among ASCII ones), or long enough and the only
// plausible reading. A lone pair of bytes that decodes to nothing plausible («ТЗ» in
// ISO-8859-5 is C2 B7, a middle dot) is left to the single-byte readings.
bool Utf8Counts(const RawTextStats& stats, const LabelRule& rule = kLabelRule);

// A utf-8 label's second opinion keeps it by its UTF-8 reading alone (no 8-bit text, or
// plausible decoded text): SecondOpinion then asks nothing of the single-byte readings.
bool Utf8LabelHolds(const RawTextStats& stats, const LabelRule& rule = kLabelRule);

// The second opinion on a label: the charset its text (whose statistics `stats` are) is
// read in, given `own`, the row the label selects (KOI8-U's for "koi8-r"). The label holds
// unless its reading is no plausible text and another clearly is: valid UTF-8 whose
// decoded text is plausible Cyrillic (while `utf8` is known) over a single-byte label
// whose own reading scores less a pair;
// another single-byte reading clearly the most plausible and `margin` ahead of the
// label's (or of broken or implausible UTF-8 under a UTF-8 label). Rows that are no
// Cyrillic reading (us-ascii, unlisted) keep their label.
const Charset* SecondOpinion(const RawTextStats& stats, const Charset& own, bool utf8,
                             const LabelRule& rule = kLabelRule);

// The same under a label of a Latin script (the label's row, `own`), whose reading of the
// text the Latin letter model scored (`latin`, over the same text as `stats`): valid UTF-8
// that reads as Cyrillic and scores at least as much a pair as that reading, or a
// Cyrillic reading by rule.latin; else the label holds.
const Charset* SecondOpinion(const RawTextStats& stats, const LatinTextStats& latin,
                             const Charset& own, bool utf8, const LabelRule& rule = kLabelRule);
