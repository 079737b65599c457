// How plausible 8-bit text is as text of a Latin script, read in the Latin charset a label
// names (decode/latin_model.h): the evidence that a Latin label fits its bytes, weighed
// against their Cyrillic readings (RawTextStats) by the second opinion on that label.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"

// Past this many bytes of 0x80 and above the answer is long settled: later ones are
// only checked as UTF-8 by the Cyrillic readings (RawTextStats) (and the scores cannot overflow).
inline constexpr std::uint32_t kWeighedHighBytes = 1U << 16;

// A Latin charset's upper half as the model reads it: each byte's class and, for a
// letter, its weight among the 8-bit letters.
struct LatinReading {
    unsigned char code[128];
    std::int8_t letter[128];
};

// The reading of a registry row whose letters are Latin (Script::Latin), else null.
const LatinReading* LatinReadingOf(const Charset& row);

// The model's score of the same pairs RawTextStats weighs (every pair of neighbouring
// characters that holds a byte of 0x80 and above, up to kWeighedHighBytes of them), so
// that the two scores compare. A plain value: zero-initialised is empty.
struct LatinTextStats {
    std::int32_t score;
    std::uint32_t pairs;
    std::uint32_t highBytes;
    // Of the pairs, those of two letters (ASCII or 8-bit): a word to tell the script by,
    // where a lone letter or a sign beside digits («°C», «№ 5») tells nothing.
    std::uint32_t letterPairs;

    bool operator==(const LatinTextStats&) const = default;
};

// Adds one run of text (runs never share a character, as for AddRawText).
void AddLatinText(LatinTextStats& stats, const LatinReading& reading, const unsigned char* text,
                  std::size_t length);
