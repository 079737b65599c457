// What each character of 0x80 and above is written as in Windows-1251: its own byte, or,
// best fit, the text the generated data (decode/best_fit.h) gives it, or "?". One table
// walk a character: a page of 128 code points, then the entry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "decode/best_fit.h"

namespace fit_table {

// first..last of the upper half hold consecutive code points from codePoint on.
using ChartRun = best_fit::ChartRun;

// The Windows-1251 chart, 0x80-0xFF; 0x98 holds no character.
inline constexpr ChartRun kCp1251Chart[] = {
    {0x80, 0x81, 0x0402},  // Ђ Ѓ
    {0x82, 0x82, 0x201A},  // ‚
    {0x83, 0x83, 0x0453},  // ѓ
    {0x84, 0x84, 0x201E},  // „
    {0x85, 0x85, 0x2026},  // …
    {0x86, 0x87, 0x2020},  // † ‡
    {0x88, 0x88, 0x20AC},  // €
    {0x89, 0x89, 0x2030},  // ‰
    {0x8A, 0x8A, 0x0409},  // Љ
    {0x8B, 0x8B, 0x2039},  // ‹
    {0x8C, 0x8C, 0x040A},  // Њ
    {0x8D, 0x8D, 0x040C},  // Ќ
    {0x8E, 0x8E, 0x040B},  // Ћ
    {0x8F, 0x8F, 0x040F},  // Џ
    {0x90, 0x90, 0x0452},  // ђ
    {0x91, 0x92, 0x2018},  // ‘ ’
    {0x93, 0x94, 0x201C},  // “ ”
    {0x95, 0x95, 0x2022},  // •
    {0x96, 0x97, 0x2013},  // – —
    {0x99, 0x99, 0x2122},  // ™
    {0x9A, 0x9A, 0x0459},  // љ
    {0x9B, 0x9B, 0x203A},  // ›
    {0x9C, 0x9C, 0x045A},  // њ
    {0x9D, 0x9D, 0x045C},  // ќ
    {0x9E, 0x9E, 0x045B},  // ћ
    {0x9F, 0x9F, 0x045F},  // џ
    {0xA0, 0xA0, 0x00A0},  // no-break space
    {0xA1, 0xA1, 0x040E},  // Ў
    {0xA2, 0xA2, 0x045E},  // ў
    {0xA3, 0xA3, 0x0408},  // Ј
    {0xA4, 0xA4, 0x00A4},  // ¤
    {0xA5, 0xA5, 0x0490},  // Ґ
    {0xA6, 0xA7, 0x00A6},  // ¦ §
    {0xA8, 0xA8, 0x0401},  // Ё
    {0xA9, 0xA9, 0x00A9},  // ©
    {0xAA, 0xAA, 0x0404},  // Є
    {0xAB, 0xAE, 0x00AB},  // « ¬ soft hyphen ®
    {0xAF, 0xAF, 0x0407},  // Ї
    {0xB0, 0xB1, 0x00B0},  // ° ±
    {0xB2, 0xB2, 0x0406},  // І
    {0xB3, 0xB3, 0x0456},  // і
    {0xB4, 0xB4, 0x0491},  // ґ
    {0xB5, 0xB7, 0x00B5},  // µ ¶ ·
    {0xB8, 0xB8, 0x0451},  // ё
    {0xB9, 0xB9, 0x2116},  // №
    {0xBA, 0xBA, 0x0454},  // є
    {0xBB, 0xBB, 0x00BB},  // »
    {0xBC, 0xBC, 0x0458},  // ј
    {0xBD, 0xBD, 0x0405},  // Ѕ
    {0xBE, 0xBE, 0x0455},  // ѕ
    {0xBF, 0xBF, 0x0457},  // ї
    {0xC0, 0xFF, 0x0410},  // А-я
};

// One entry a code point: 0 for "?"; kKept with its Windows-1251 byte; a best fit of one
// byte as that byte (1-0xFF); any other best fit (longer, or nothing) as kText plus its
// place in the table's texts.
inline constexpr std::uint16_t kNoFit = 0;
inline constexpr std::uint16_t kKept = 0x100;
inline constexpr std::uint16_t kText = 0x200;

inline constexpr int kLongestFit = best_fit::kLongestFit;
inline constexpr int kNoComposition = -1;

// A best fit of other than one byte; a mark written as nothing may first make a letter
// with the one before it (its composition, else kNoComposition).
struct FitText {
    unsigned char length;
    unsigned char bytes[kLongestFit];
    std::int8_t composition;
};

inline constexpr int kPageShift = 7;
inline constexpr std::size_t kPageSize = std::size_t{1} << kPageShift;
inline constexpr std::size_t kPageSlots = best_fit::kFitLimit >> kPageShift;

constexpr bool Multibyte(const best_fit::FitRun& r) {
    return r.text[0] == '\0' || r.text[1] != '\0';
}

constexpr int TextLength(const char* text) {
    int n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

constexpr std::size_t CountMarks() {
    std::size_t n = 0;
    char16_t last = 0;
    for (const best_fit::Composition& c : best_fit::kCompositions) {
        n += c.mark != last ? 1 : 0;
        last = c.mark;
    }
    return n;
}

inline constexpr std::size_t kMarkCount = CountMarks();

// The pages that hold anything: every one a best fit or a Windows-1251 character falls in.
struct PagesUsed {
    bool used[kPageSlots];
    std::size_t count;  // page 0, all "?", included
};

constexpr PagesUsed FindPages() {
    PagesUsed p{};
    const auto mark = [&p](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t page = first >> kPageShift; page <= last >> kPageShift; ++page) {
            p.used[page] = true;
        }
    };
    for (const best_fit::FitRun& r : best_fit::kFits) {
        mark(r.first, r.last);
    }
    for (const ChartRun& r : kCp1251Chart) {
        mark(r.codePoint, r.codePoint + (r.last - r.first));
    }
    p.count = 1;
    for (const bool u : p.used) {
        p.count += u ? 1 : 0;
    }
    return p;
}

inline constexpr PagesUsed kPagesUsed = FindPages();

constexpr std::size_t CountTexts() {
    return kMarkCount + static_cast<std::size_t>(std::count_if(
                            std::begin(best_fit::kFits), std::end(best_fit::kFits), Multibyte));
}

inline constexpr std::size_t kTextCount = CountTexts();

struct Table {
    std::uint8_t pageOf[kPageSlots];  // 0: the page of "?"
    std::uint16_t entry[kPagesUsed.count][kPageSize];
    FitText texts[kTextCount];
    // For each mark that makes letters: the letter it makes after each byte, or 0.
    unsigned char composed[kMarkCount][256];
};

constexpr Table Build() {
    Table t{};
    std::size_t pages = 1;
    for (std::size_t slot = 0; slot < kPageSlots; ++slot) {
        if (kPagesUsed.used[slot]) {
            t.pageOf[slot] = static_cast<std::uint8_t>(pages++);
        }
    }
    const auto at = [&t](std::uint32_t codePoint) -> std::uint16_t& {
        return t.entry[t.pageOf[codePoint >> kPageShift]][codePoint & (kPageSize - 1)];
    };
    std::size_t texts = 0;
    for (const best_fit::FitRun& r : best_fit::kFits) {
        if (!Multibyte(r)) {
            for (std::uint32_t c = r.first; c <= r.last; ++c) {
                at(c) = static_cast<std::uint16_t>(static_cast<unsigned char>(r.text[0]) +
                                                   (r.ascending ? c - r.first : 0));
            }
            continue;
        }
        FitText& text = t.texts[texts];
        text.length = static_cast<unsigned char>(TextLength(r.text));
        for (int i = 0; i < text.length; ++i) {
            text.bytes[i] = static_cast<unsigned char>(r.text[i]);
        }
        text.composition = kNoComposition;
        for (std::uint32_t c = r.first; c <= r.last; ++c) {
            at(c) = static_cast<std::uint16_t>(kText + texts);
        }
        ++texts;
    }
    for (const ChartRun& r : kCp1251Chart) {
        for (int b = r.first; b <= r.last; ++b) {
            at(r.codePoint + static_cast<std::uint32_t>(b - r.first)) =
                static_cast<std::uint16_t>(kKept | b);
        }
    }
    // Each mark that makes letters gets a text of its own: written as nothing, as before.
    int mark = -1;
    char16_t last = 0;
    for (const best_fit::Composition& c : best_fit::kCompositions) {
        if (c.mark != last) {
            ++mark;
            last = c.mark;
            t.texts[texts] = {0, {}, static_cast<std::int8_t>(mark)};
            at(c.mark) = static_cast<std::uint16_t>(kText + texts);
            ++texts;
        }
        t.composed[mark][c.base] = c.letter;
    }
    return t;
}

inline constexpr Table kTable = Build();

// The entry of a code point of 0x80 and above.
constexpr std::uint16_t EntryOf(std::uint32_t codePoint) {
    return codePoint < best_fit::kFitLimit
               ? kTable.entry[kTable.pageOf[codePoint >> kPageShift]][codePoint & (kPageSize - 1)]
               : kNoFit;
}

// The Windows-1251 byte of an entry, or "?" (for a best fit too).
constexpr bool IsKept(std::uint16_t entry) {
    return entry >= kKept && entry < kText;
}

constexpr unsigned char OwnByte(std::uint16_t entry) {
    return IsKept(entry) ? static_cast<unsigned char>(entry) : '?';
}

}  // namespace fit_table
