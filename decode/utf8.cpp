#include "decode/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"
#include "decode/fit_table.h"

namespace {

using fit_table::EntryOf;
using fit_table::FitText;
using fit_table::kKept;
using fit_table::kNoFit;
using fit_table::kTable;
using fit_table::kText;

// Every byte of the chart but 0x98 holds a character outside ASCII and the C1 controls,
// and no two bytes hold the same one, so the way back is unambiguous.
constexpr bool ChartComplete() {
    int characters = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        for (const fit_table::ChartRun& r : fit_table::kCp1251Chart) {
            if (b >= r.first && b <= r.last) {
                const std::uint32_t c = r.codePoint + static_cast<std::uint32_t>(b - r.first);
                characters += c >= 0xA0 && EntryOf(c) == (kKept | b) ? 1 : 0;
            }
        }
    }
    return characters == 127 && EntryOf(0x98) == kNoFit;
}
static_assert(ChartComplete());
static_assert(EntryOf(0x0410) == (kKept | 0xC0) && EntryOf(0x044F) == (kKept | 0xFF) &&
              EntryOf(0x2116) == (kKept | 0xB9) && EntryOf(0x20AC) == (kKept | 0x88));
static_assert(EntryOf(0x00E9) == 'e' && EntryOf(0x4E2D) == kNoFit && EntryOf(0x10FFFF) == kNoFit);

// A best fit is never longer than kUtf8MostPerByte bytes for each byte of the character's
// UTF-8 (the bound the callers' room is made for), and never makes a '<' (the header pass
// escapes only the '<' the decoders make) or a control character.
constexpr std::size_t Utf8Length(std::uint32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

constexpr bool FitsInRoom() {
    for (const best_fit::FitRun& r : best_fit::kFits) {
        const auto length = static_cast<std::size_t>(fit_table::TextLength(r.text));
        if (length > kUtf8MostPerByte * Utf8Length(r.first)) {
            return false;
        }
        for (std::size_t i = 0; i < length; ++i) {
            const auto b = static_cast<unsigned char>(r.text[i]);
            if (b == '<' || b < 0x20 || b == 0x7F) {
                return false;
            }
        }
    }
    return true;
}
static_assert(FitsInRoom());

// The Cyrillic block's first 128 code points, U+0400-U+047F, written D0 80 to D1 BF: their
// bytes by the second byte of the pair (the lead's low bit selects the half), "?" for
// those Windows-1251 lacks; with best fit, the fit of each (never more than one byte).
// Nearly all of Russian and Ukrainian text: one lookup a letter.
struct CyrillicPairs {
    unsigned char byte[2][2][64];  // [best fit][lead & 1][second & 0x3F]
};

constexpr CyrillicPairs BuildCyrillicPairs() {
    CyrillicPairs m{};
    for (std::uint32_t c = 0x0400; c < 0x0480; ++c) {
        const std::uint32_t lead = 0xC0 | (c >> 6);
        const std::uint16_t entry = EntryOf(c);
        m.byte[0][lead & 1][c & 0x3F] = fit_table::OwnByte(entry);
        m.byte[1][lead & 1][c & 0x3F] = entry >= kText    ? 0
                                        : entry == kNoFit ? '?'
                                                          : static_cast<unsigned char>(entry);
    }
    return m;
}

constexpr CyrillicPairs kCyrillicPairs = BuildCyrillicPairs();
static_assert(kCyrillicPairs.byte[0][0][0x10] == 0xC0 && kCyrillicPairs.byte[0][1][0x0F] == 0xFF &&
              kCyrillicPairs.byte[0][1][0x11] == 0xB8 && kCyrillicPairs.byte[0][0][0x00] == '?');

// Whether a byte stands among the pairs: with best fit (1) or without (0).
constexpr bool PairsHold(int fit, unsigned char b) {
    int found = 0;
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 64; ++i) {
            found += kCyrillicPairs.byte[fit][half][i] == b ? 1 : 0;
        }
    }
    return found > 0;
}

constexpr bool PairsAreOneByte() {
    return !PairsHold(1, 0);
}
static_assert(PairsAreOneByte());
static_assert(kCyrillicPairs.byte[1][0][0x00] == 0xC5);  // Ѐ: Е

// The letters a mark after them can make into another letter.
struct ComposableBases {
    bool is[256];
};

constexpr ComposableBases BuildComposableBases() {
    ComposableBases m{};
    for (const best_fit::Composition& c : best_fit::kCompositions) {
        m.is[c.base] = true;
    }
    return m;
}

constexpr ComposableBases kComposableBases = BuildComposableBases();

// Each such letter is in U+0400-U+047F, written as one of the pairs above.
constexpr bool BasesArePairs() {
    return std::all_of(std::begin(best_fit::kCompositions), std::end(best_fit::kCompositions),
                       [](const best_fit::Composition& c) { return PairsHold(0, c.base); });
}
static_assert(BasesArePairs());

// One character, or one maximal subpart of a malformed sequence, at the start of the
// bytes: how many bytes it takes and its entry (kNoFit when malformed).
struct Piece {
    std::size_t length;
    std::uint16_t entry;
};

inline Piece ReadUtf8Piece(const unsigned char* p, const unsigned char* end) {
    const Utf8Lead expected = Utf8LeadOf(p[0]);
    unsigned char low = expected.low;
    unsigned char high = expected.high;
    // The lead's payload: 5, 4 or 3 bits for one, two or three continuation bytes.
    const auto needed = static_cast<std::size_t>(expected.follow);
    std::uint32_t codePoint = p[0] & (0x3Fu >> needed);
    std::size_t n = 1;
    for (; n <= needed; ++n) {
        // A byte out of range ends the malformed part unread: it may start the next.
        if (p + n == end || p[n] < low || p[n] > high) {
            return {n, kNoFit};
        }
        codePoint = (codePoint << 6) | (p[n] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {n, needed > 0 ? EntryOf(codePoint) : kNoFit};
}

// What an entry is written as: its one byte, or a text of the table.
struct Written {
    unsigned char byte;
    const FitText* text;  // null: the byte
};

inline Written WrittenAs(std::uint16_t entry, bool bestFit) {
    if (!bestFit || entry < kText) {
        return {bestFit && entry != kNoFit ? static_cast<unsigned char>(entry)
                                           : fit_table::OwnByte(entry),
                nullptr};
    }
    return {0, &kTable.texts[entry - kText]};
}

// Where a conversion stands: the next byte to read and the next to write. Writing never
// passes reading, so the text may be converted where it is.
struct Cursor {
    const unsigned char* in;
    unsigned char* out;
};

// Converts the pieces from c.in to `end`, writing at c.out; `first` is where the
// conversion's output starts (a mark may change the letter before it, from there on).
// Stops before a piece whose text would overwrite bytes not yet read.
// Inlined into each caller: a run is often a few letters, and a call costs as much.
template <bool kBestFit>
[[gnu::always_inline]] inline Cursor ConvertPieces(Cursor c, const unsigned char* end,
                                                   const unsigned char* first) {
    const unsigned char(&pairs)[2][64] = kCyrillicPairs.byte[kBestFit ? 1 : 0];
    const unsigned char* in = c.in;
    unsigned char* out = c.out;
    while (in < end) {
        const unsigned char lead = *in;
        if (lead < 0x80) {
            *out++ = lead;
            ++in;
            continue;
        }
        // Russian text: nearly every other character is one of these pairs.
        if ((lead & 0xFE) == 0xD0 && in + 1 < end && (in[1] & 0xC0) == 0x80) [[likely]] {
            *out++ = pairs[lead & 1][in[1] & 0x3F];
            in += 2;
            continue;
        }
        const Piece piece = ReadUtf8Piece(in, end);
        if (!kBestFit || piece.entry < kText) {
            const Written w = WrittenAs(piece.entry, kBestFit);
            *out++ = w.byte;
            in += piece.length;
            continue;
        }
        const FitText& text = kTable.texts[piece.entry - kText];
        if (out + text.length > in + piece.length) {
            break;
        }
        in += piece.length;
        if (text.composition != fit_table::kNoComposition && out > first) {
            const unsigned char letter = kTable.composed[text.composition][out[-1]];
            if (letter != 0) {
                out[-1] = letter;
            }
        }
        std::memcpy(out, text.bytes, text.length);
        out += text.length;
    }
    return {in, out};
}

Cursor ConvertPieces(Cursor c, const unsigned char* end, const unsigned char* first, bool bestFit) {
    return bestFit ? ConvertPieces<true>(c, end, first) : ConvertPieces<false>(c, end, first);
}

// The length the pieces from `in` to `end` convert to, and how far at most the output
// runs ahead of the input on the way (0 when it never does).
std::size_t MeasurePieces(const unsigned char* in, const unsigned char* end, bool bestFit,
                          std::size_t* ahead) {
    std::size_t read = 0;
    std::size_t written = 0;
    *ahead = 0;
    while (in + read < end) {
        const Piece piece = ReadUtf8Piece(in + read, end);
        const Written w = WrittenAs(piece.entry, bestFit);
        read += piece.length;
        written += w.text == nullptr ? 1 : w.text->length;
        *ahead = written > read ? std::max(*ahead, written - read) : *ahead;
    }
    return written;
}

}  // namespace

const unsigned char (&kUtf8PairBytes)[2][2][64] = kCyrillicPairs.byte;

unsigned char Cp1251ByteOf(std::uint32_t codePoint) {
    return fit_table::OwnByte(EntryOf(codePoint));
}

std::size_t Utf8ToCp1251Keeping(unsigned char* buffer, std::size_t count, std::size_t after,
                                bool bestFit) {
    unsigned char* const end = buffer + count;
    const Cursor c = ConvertPieces({buffer, buffer}, end, buffer, bestFit);
    if (c.in == end) {
        const auto length = static_cast<std::size_t>(c.out - buffer);
        if (after > 0 && length != count) {
            std::memmove(c.out, end, after);
        }
        return length;
    }
    // A best fit longer than what it replaces, with more text behind it (rare: «½» is
    // "1/2"): the rest is moved up far enough that the output never overtakes it, the
    // bytes after the text further still, and the rest converted from there.
    std::size_t ahead = 0;
    const auto rest = static_cast<std::size_t>(end - c.in);
    const std::size_t written = MeasurePieces(c.in, end, bestFit, &ahead);
    const std::size_t parked = std::max(written, ahead + rest);
    std::memmove(c.out + parked, end, after);
    std::memmove(c.out + ahead, c.in, rest);
    const Cursor d = ConvertPieces({c.out + ahead, c.out}, c.out + ahead + rest, buffer, bestFit);
    std::memmove(d.out, c.out + parked, after);
    return static_cast<std::size_t>(d.out - buffer);
}

std::size_t Utf8ToCp1251(unsigned char* buffer, std::size_t count, bool bestFit) {
    return Utf8ToCp1251Keeping(buffer, count, 0, bestFit);
}

std::size_t Utf8OpenTail(const char* text, std::size_t length) {
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    std::size_t follow = 0;  // continuation bytes at the end
    while (follow < length && follow < 3 && (t[length - 1 - follow] & 0xC0) == 0x80) {
        ++follow;
    }
    std::size_t open = 0;
    if (follow < length && Utf8LeadOf(t[length - 1 - follow]).follow > follow) {
        open = follow + 1;
    }
    const std::size_t before = length - open;
    if (before >= 2 && (t[before - 2] == 0xD0 || t[before - 2] == 0xD1) &&
        (t[before - 1] & 0xC0) == 0x80 &&
        kComposableBases.is[kCyrillicPairs.byte[0][t[before - 2] & 1][t[before - 1] & 0x3F]]) {
        open += 2;
    }
    return open;
}

char* CloseUtf8Run(Utf8Run* run, const char* outputEnd) {
    const auto length = static_cast<std::size_t>(run->end - run->start);
    const auto after = static_cast<std::size_t>(outputEnd - run->end);
    char* const converted =
        run->start + Utf8ToCp1251Keeping(reinterpret_cast<unsigned char*>(run->start), length,
                                         after, run->bestFit);
    run->start = nullptr;
    run->end = nullptr;
    return converted + after;
}

char* NoteDecodedWord(Utf8Run* run, char* wordStart, char* wordEnd, bool utf8, bool bestFit) {
    if (run->start != nullptr && !(utf8 && wordStart == run->end)) {
        char* const end = CloseUtf8Run(run, wordEnd);
        wordStart += end - wordEnd;
        wordEnd = end;
    }
    if (utf8) {
        if (run->start == nullptr) {
            run->start = wordStart;
            run->bestFit = bestFit;
        }
        run->end = wordEnd;
    }
    return wordEnd;
}
