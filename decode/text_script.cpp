#include "decode/text_script.h"

#include <algorithm>
#include <iterator>

#include "decode/ascii.h"
#include "decode/utf8.h"

namespace {

struct ByteRange {
    unsigned char first;
    unsigned char last;
};

// The letters of Windows-1251's upper half, from its chart: the Cyrillic letters of the
// Slavic languages, and the micro sign.
constexpr ByteRange kLetterRanges[] = {
    {0x80, 0x81}, {0x83, 0x83}, {0x8A, 0x8A}, {0x8C, 0x90}, {0x9A, 0x9A},
    {0x9C, 0x9F}, {0xA1, 0xA3}, {0xA5, 0xA5}, {0xA8, 0xA8}, {0xAA, 0xAA},
    {0xAF, 0xAF}, {0xB2, 0xB5}, {0xB8, 0xB8}, {0xBA, 0xBA}, {0xBC, 0xFF},
};

struct LetterBytes {
    bool is[256];
};

constexpr LetterBytes BuildLetterBytes() {
    LetterBytes m{};
    for (const ByteRange& r : kLetterRanges) {
        for (int b = r.first; b <= r.last; ++b) {
            m.is[b] = true;
        }
    }
    return m;
}

constexpr LetterBytes kLetterBytes = BuildLetterBytes();

// Latin letters that look like Cyrillic ones: Russian and Ukrainian text typed on old
// systems, or in a hurry, holds them inside Cyrillic words («пpи» with a Latin p, «і»
// as a Latin i). A word of such letters and Cyrillic ones tells nothing.
constexpr LetterBytes BuildLookAlikes() {
    LetterBytes m{};
    for (const char c : "aceiopxyABCEHIKMOPTXY") {
        m.is[static_cast<unsigned char>(c)] = c != '\0';
    }
    return m;
}

constexpr LetterBytes kLookAlikes = BuildLookAlikes();
static_assert(kLetterBytes.is[0xC0] && kLetterBytes.is[0xB8] && !kLetterBytes.is[0xB9] &&
              !kLetterBytes.is[0x82] && !kLetterBytes.is[0x61]);

// Text read at random scores below this a pair in the letter model: the raw-text
// detector's own bound (docs/RAW_HEADERS.md).
constexpr std::int64_t kPerPair = kRawDetectRule.perPair;

}  // namespace

bool IsWindows1251Letter(unsigned char b) {
    return kLetterBytes.is[b];
}

bool HoldsUtf8(const char* text, std::size_t length) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    bool multibyte = false;
    for (std::size_t i = 0; i < length;) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        const Utf8Lead lead = Utf8LeadOf(b[i]);
        if (lead.follow == 0 || length - i <= lead.follow || b[i + 1] < lead.low ||
            b[i + 1] > lead.high) {
            return false;
        }
        for (unsigned k = 2; k <= lead.follow; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        multibyte = true;
        i += lead.follow + 1;
    }
    return multibyte;
}

void AddText(TextEvidence& evidence, const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    AddRawText(evidence.stats, bytes, length);
    std::uint32_t high = 0;  // letters of 0x80 and above in the open word
    std::uint32_t ascii = 0;
    std::uint32_t latin = 0;  // of the ASCII letters, those no Cyrillic letter looks like
    const auto endWord = [&] {
        if (high > 0 && latin > 0) {
            ++evidence.mixedWords;
        } else if (high >= 2 && ascii == 0) {
            ++evidence.highWords;
        }
        high = 0;
        ascii = 0;
        latin = 0;
    };
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        if (b >= 0x80) {
            ++evidence.highBytes;
        }
        if (kLetterBytes.is[b]) {
            ++high;
        } else if (IsAsciiLetter(static_cast<char>(b))) {
            ++ascii;
            latin += kLookAlikes.is[b] ? 0 : 1;
        } else {
            endWord();
        }
    }
    endWord();
}

// Cyrillic words outnumber words of Latin letters with 8-bit ones; Windows-1251 reads as
// plausible text, and at least as well as the other Cyrillic charsets do (KOI8-R read as
// Windows-1251 is Cyrillic letters too, in an order no language has).
bool ReadsAsWindows1251(const TextEvidence& evidence) {
    const RawTextStats& s = evidence.stats;
    if (IsUtf8Text(s) || evidence.highWords == 0 || evidence.highWords <= evidence.mixedWords ||
        s.letterPairs[kReadCp1251] == 0 ||
        s.score[kReadCp1251] < kPerPair * static_cast<std::int64_t>(s.pairs)) {
        return false;
    }
    constexpr RawReading kOthers[] = {kReadKoi8r, kReadKoi8u, kReadCp866, kReadIso88595};
    return std::none_of(std::begin(kOthers), std::end(kOthers),
                        [&s](RawReading other) { return s.score[other] > s.score[kReadCp1251]; });
}

TextScript ScriptOf(const TextEvidence& evidence) {
    if (evidence.highBytes == 0) {
        return TextScript::Ascii;
    }
    if (IsUtf8Text(evidence.stats)) {
        return TextScript::Utf8;
    }
    if (ReadsAsWindows1251(evidence)) {
        return TextScript::Cyrillic;
    }
    if (evidence.highWords == 0 && evidence.mixedWords == 0) {
        return TextScript::Unsure;
    }
    return TextScript::Other;
}

TextScript ScriptOr(const TextEvidence& evidence, TextScript fallback) {
    const TextScript own = ScriptOf(evidence);
    return own == TextScript::Unsure ? fallback : own;
}
