#include "decode/body_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "decode/cpu_paths.h"
#include "decode/fit_table.h"
#include "decode/message.h"
#include "decode/utf8.h"

#if LSP_X86
#include <immintrin.h>
#endif

namespace {

// Eight bytes a step, each looked up on its own: the loads overlap where a loop of one
// byte a step waits for each.
void TableInWords(const unsigned char* table, const unsigned char* text, std::size_t length,
                  unsigned char* out) {
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        unsigned char b[8];
        for (int k = 0; k < 8; ++k) {
            b[k] = table[text[i + k]];
        }
        std::memcpy(out + i, b, sizeof b);
    }
    for (; i < length; ++i) {
        out[i] = table[text[i]];
    }
}

// UTF-8 from `in` to `end` converted into `out` as Utf8ToCp1251 converts it; `out` has the
// room. `last`, when not null, is where the character written as the byte before `out`
// began: it is converted again with the rest, so that a mark after it makes its letter.
unsigned char* ConvertWhole(const unsigned char* last, const unsigned char* in,
                            const unsigned char* end, unsigned char* out, bool bestFit) {
    if (last != nullptr) {
        in = last;
        --out;
    }
    const auto n = static_cast<std::size_t>(end - in);
    std::memcpy(out, in, n);
    return out + Utf8ToCp1251(out, n, bestFit);
}

#if LSP_X86
// A byte of 0x80 and above through the table's upper half, sixteen bytes at once: the
// half as eight groups of sixteen, each group xored with the one before. The byte less
// 0x80 and less 16 for each group before is an index below 16 for its own group and every
// one before it (pshufb takes its low four bits) and negative for the later ones (pshufb
// gives 0): the xors of its group and the ones before leave its own group's byte. Nothing
// waits for a comparison or a blend per group.
struct Cascade {
    __m128i group[8];
};

// The table's upper half (128 bytes at `upper`) as the cascade's groups.
LSP_TARGET("ssse3") inline Cascade LoadCascade(const unsigned char* upper) {
    Cascade c;
    __m128i before = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k) {
        const __m128i group =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + std::ptrdiff_t{16} * k));
        c.group[k] = _mm_xor_si128(group, before);
        before = group;
    }
    return c;
}

LSP_TARGET("ssse3")
inline __m128i LookUp(const Cascade& c, __m128i index) {
    const __m128i sixteen = _mm_set1_epi8(16);
    __m128i r = _mm_shuffle_epi8(c.group[0], index);
    for (int k = 1; k < 8; ++k) {
        index = _mm_sub_epi8(index, sixteen);
        r = _mm_xor_si128(r, _mm_shuffle_epi8(c.group[k], index));
    }
    return r;
}

LSP_TARGET("ssse3")
void TableSsse3(const unsigned char* table, const unsigned char* text, std::size_t length,
                unsigned char* out) {
    const Cascade c = LoadCascade(table + 0x80);
    const __m128i high = _mm_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i upper = _mm_cmplt_epi8(v, _mm_setzero_si128());
        const __m128i r = LookUp(c, _mm_xor_si128(v, high));  // ASCII: anything, replaced
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_and_si128(upper, r), _mm_andnot_si128(upper, v)));
    }
    TableInWords(table, text + i, length - i, out + i);
}

// KOI8-R and KOI8-U have all their letters in 0xC0-0xFF, the last four groups; their other
// bytes of 0x80 and above (box drawing, ё) are rare.
bool LettersAtTheTop(const unsigned char* table) {
    return table == KoiTable || table == Koi8uTable;
}

LSP_TARGET("avx2") inline __m256i Broadcast(const unsigned char* sixteen) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)));
}

// The same 32 bytes a step. With the letters at the top, a step without a byte of
// 0x80-0xBF takes their four groups only, each from the byte less its group's start (no
// step waits for the one before).
LSP_TARGET("avx2")
void TableAvx2(const unsigned char* table, const unsigned char* text, std::size_t length,
               unsigned char* out) {
    const Cascade x = LoadCascade(table + 0x80);
    __m256i all[8];
    for (int k = 0; k < 8; ++k) {
        all[k] = _mm256_broadcastsi128_si256(x.group[k]);
    }
    const bool top = LettersAtTheTop(table);
    const __m256i letters = Broadcast(table + 0xC0);  // the first letter group, not xored
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i sixteen = _mm256_set1_epi8(16);
    const __m256i belowLetters = _mm256_set1_epi8(-64);  // 0x80-0xBF are less, as signed bytes
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
        __m256i r;
        if (top && _mm256_movemask_epi8(_mm256_cmpgt_epi8(belowLetters, v)) == 0) {
            const auto from = [&v](int group) LSP_TARGET("avx2") {
                return _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(0xC0 + 16 * group)));
            };
            r = _mm256_xor_si256(_mm256_xor_si256(_mm256_shuffle_epi8(letters, from(0)),
                                                  _mm256_shuffle_epi8(all[5], from(1))),
                                 _mm256_xor_si256(_mm256_shuffle_epi8(all[6], from(2)),
                                                  _mm256_shuffle_epi8(all[7], from(3))));
        } else {
            __m256i index = _mm256_xor_si256(v, high);
            r = _mm256_shuffle_epi8(all[0], index);
            for (int k = 1; k < 8; ++k) {
                index = _mm256_sub_epi8(index, sixteen);
                r = _mm256_xor_si256(r, _mm256_shuffle_epi8(all[k], index));
            }
        }
        // ASCII bytes (top bit clear) as they are.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(v, r, v));
    }
    TableInWords(table, text + i, length - i, out + i);
}

// For each mask of eight bytes, the shuffle that keeps the bytes whose bit is clear, in
// order, at the front, and how many it keeps (a CPU with SSSE3 may lack POPCNT).
struct Compaction {
    unsigned char keep[256][8];
    unsigned char kept[256];
};

constexpr Compaction BuildCompaction() {
    Compaction c{};
    for (int mask = 0; mask < 256; ++mask) {
        int n = 0;
        for (int k = 0; k < 8; ++k) {
            if ((mask >> k & 1) == 0) {
                c.keep[mask][n++] = static_cast<unsigned char>(k);
            }
        }
        c.kept[mask] = static_cast<unsigned char>(n);
        while (n < 8) {
            c.keep[mask][n++] = 0x80;
        }
    }
    return c;
}

constexpr Compaction kCompaction = BuildCompaction();
static_assert(kCompaction.keep[0b10][0] == 0 && kCompaction.keep[0b10][1] == 2);

// One character of two or three bytes whose Windows-1251 form is one byte, written as
// Utf8ToCp1251 writes it: its length, or 0 for anything else (malformed, cut at `end`, a
// best fit of another length, a mark that may make a letter of the one before).
[[gnu::noinline]] std::size_t OneByteCharacter(const unsigned char* p, const unsigned char* end,
                                               bool bestFit, unsigned char* out) {
    const Utf8Lead lead = Utf8LeadOf(p[0]);
    if (lead.follow == 0 || lead.follow > 2 ||
        end - p <= static_cast<std::ptrdiff_t>(lead.follow) || p[1] < lead.low ||
        p[1] > lead.high || (lead.follow == 2 && (p[2] & 0xC0) != 0x80)) {
        return 0;
    }
    const std::uint32_t codePoint =
        lead.follow == 1 ? (p[0] & 0x1FU) << 6 | (p[1] & 0x3FU)
                         : (p[0] & 0x0FU) << 12 | (p[1] & 0x3FU) << 6 | (p[2] & 0x3FU);
    const std::uint16_t entry = fit_table::EntryOf(codePoint);
    if (entry >= fit_table::kText) {
        return 0;
    }
    *out = bestFit ? (entry != fit_table::kNoFit ? static_cast<unsigned char>(entry)
                                                 : static_cast<unsigned char>('?'))
                   : fit_table::OwnByte(entry);
    return lead.follow + 1;
}

// The pair table's byte for each second byte of a pair in `v`, whose byte before (`before`)
// is its lead: А-я by their code point, anything else of the block through the table.
LSP_TARGET("ssse3")
inline __m128i PairLetters(const Cascade& pairs, __m128i v, __m128i before, unsigned seconds) {
    // The lead's low bit, moved to bit 6 of each byte (the bits a 16-bit shift carries over
    // from the byte below are masked off).
    const __m128i index =
        _mm_or_si128(_mm_and_si128(v, _mm_set1_epi8(0x3F)),
                     _mm_and_si128(_mm_slli_epi16(before, 6), _mm_set1_epi8(0x40)));
    // А (U+0410) stands at index 0x10, я at 0x4F; their bytes are 0xC0-0xFF.
    const __m128i aToYa = _mm_cmpeq_epi8(_mm_and_si128(_mm_sub_epi8(index, _mm_set1_epi8(0x10)),
                                                       _mm_set1_epi8(static_cast<char>(0xC0))),
                                         _mm_setzero_si128());
    if ((static_cast<unsigned>(_mm_movemask_epi8(aToYa)) & seconds) == seconds) {
        return _mm_add_epi8(index, _mm_set1_epi8(static_cast<char>(0xB0)));
    }
    return LookUp(pairs, index);
}

// Writes the bytes of `r` but those of `drop`, and returns the new output end.
LSP_TARGET("ssse3") inline unsigned char* Compact(__m128i r, unsigned drop, unsigned char* o) {
    const unsigned low = drop & 0xFF;
    const unsigned high = drop >> 8 & 0xFF;
    _mm_storel_epi64(
        reinterpret_cast<__m128i*>(o),
        _mm_shuffle_epi8(r,
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(kCompaction.keep[low]))));
    o += kCompaction.kept[low];
    _mm_storel_epi64(
        reinterpret_cast<__m128i*>(o),
        _mm_shuffle_epi8(_mm_srli_si128(r, 8), _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                   kCompaction.keep[high]))));
    return o + kCompaction.kept[high];
}

// Where a conversion of UTF-8 stands between its steps.
struct Utf8Cursor {
    const unsigned char* p;  // the next byte to read
    unsigned char* o;        // the next byte to write
    // Where the last character written as one byte began, when a mark after it may make
    // another letter of it (null after ASCII, which no mark changes).
    const unsigned char* last;
    unsigned carry;  // the byte before p is a lead, its second byte p[0], nothing written
};

// One step of sixteen bytes from c.p (end - c.p >= 16): while they are ASCII and whole
// two-byte sequences of U+0400-U+047F (Russian and Ukrainian text, its spaces and marks),
// each second byte becomes its pair's byte and each lead is dropped, a lead in the last
// byte written with its second byte in the next step, so that the steps advance 16 bytes
// whatever they hold and none waits for the one before. At a byte that is neither: the
// step up to it, then that character alone when it is one byte in Windows-1251 (« » —
// …), else the characters from there to the next ASCII byte by Utf8ToCp1251.
[[gnu::noinline]] LSP_TARGET("ssse3") void Utf8Step(Utf8Cursor& c, const Cascade& pairs,
                                                    const unsigned char* end, bool bestFit) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.p));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    const __m128i cont = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))),
                                        _mm_set1_epi8(static_cast<char>(0x80)));
    const unsigned leads = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))),
                                         _mm_set1_epi8(static_cast<char>(0xD0)))));
    const unsigned conts = static_cast<unsigned>(_mm_movemask_epi8(cont));
    if (conts == ((leads << 1 | c.carry) & 0xFFFF) && high == (leads | conts)) [[likely]] {
        const __m128i before =
            _mm_or_si128(_mm_slli_si128(v, 1), _mm_cvtsi32_si128(c.carry != 0 ? c.p[-1] : 0));
        const __m128i letters = PairLetters(pairs, v, before, conts);
        c.o = Compact(_mm_or_si128(_mm_andnot_si128(cont, v), _mm_and_si128(cont, letters)), leads,
                      c.o);
        c.carry = leads >> 15;
        const int lastEnd = c.carry != 0 ? 15 : 16;  // the last character written ends here
        c.last = (conts >> (lastEnd - 1) & 1) != 0 ? c.p + lastEnd - 2 : nullptr;
        c.p += 16;
        return;
    }
    if (c.carry != 0) {
        // The lead left for this step is taken up again with the step from it.
        --c.p;
        c.carry = 0;
        return;
    }
    // The step up to its first byte that is no part of a whole pair.
    const unsigned pairLeads = leads & conts >> 1;
    const unsigned bad = high & ~(pairLeads | pairLeads << 1);
    const int take = std::countr_zero(bad);
    if (take > 0) {
        const unsigned seconds = pairLeads << 1 & ((1U << take) - 1);
        const __m128i letters = PairLetters(pairs, v, _mm_slli_si128(v, 1), seconds);
        Compact(_mm_or_si128(_mm_andnot_si128(cont, v), _mm_and_si128(cont, letters)), pairLeads,
                c.o);
        const unsigned dropped = pairLeads & ((1U << take) - 1);
        c.o += take - 16 + kCompaction.kept[dropped & 0xFF] + kCompaction.kept[dropped >> 8];
        c.last = (seconds >> (take - 1) & 1) != 0 ? c.p + take - 2 : nullptr;
        c.p += take;
    }
    if (const std::size_t n = OneByteCharacter(c.p, end, bestFit, c.o)) {
        c.last = c.p;
        c.p += n;
        ++c.o;
        return;
    }
    const unsigned char* next = c.p + 1;
    while (next < end && *next >= 0x80) {
        ++next;
    }
    c.o = ConvertWhole(c.last, c.p, next, c.o, bestFit);
    c.last = nullptr;
    c.p = next;
}

// The steps up to the last sixteen bytes, then the rest by Utf8ToCp1251: the output's end.
LSP_TARGET("ssse3")
unsigned char* Utf8Steps(Utf8Cursor c, const Cascade& pairs, const unsigned char* end,
                         bool bestFit) {
    while (end - c.p >= 16) {
        Utf8Step(c, pairs, end, bestFit);
    }
    c.p -= c.carry;
    return c.p < end ? ConvertWhole(c.last, c.p, end, c.o, bestFit) : c.o;
}

LSP_TARGET("ssse3")
std::size_t Utf8Ssse3(const unsigned char* text, std::size_t length, unsigned char* out,
                      bool bestFit) {
    const Cascade pairs = LoadCascade(&kUtf8PairBytes[bestFit ? 1 : 0][0][0]);
    const Utf8Cursor c{text, out, nullptr, 0};
    return static_cast<std::size_t>(Utf8Steps(c, pairs, text + length, bestFit) - out);
}

// The same, thirty-two bytes a step while they are ASCII and whole pairs, the step of
// sixteen for anything else.
LSP_TARGET("avx2")
std::size_t Utf8Avx2(const unsigned char* text, std::size_t length, unsigned char* out,
                     bool bestFit) {
    const Cascade pairs = LoadCascade(&kUtf8PairBytes[bestFit ? 1 : 0][0][0]);
    __m256i wide[8];
    for (int k = 0; k < 8; ++k) {
        wide[k] = _mm256_broadcastsi128_si256(pairs.group[k]);
    }
    const unsigned char* const end = text + length;
    Utf8Cursor c{text, out, nullptr, 0};
    const __m256i contBits = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i contByte = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i leadBits = _mm256_set1_epi8(static_cast<char>(0xFE));
    const __m256i leadByte = _mm256_set1_epi8(static_cast<char>(0xD0));
    while (end - c.p >= 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.p));
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
        const __m256i cont = _mm256_cmpeq_epi8(_mm256_and_si256(v, contBits), contByte);
        const auto conts = static_cast<std::uint32_t>(_mm256_movemask_epi8(cont));
        const auto leads = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, leadBits), leadByte)));
        // Each byte's byte before: v moved up one byte across both lanes, the carried lead
        // in front.
        const __m256i before =
            _mm256_or_si256(_mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15),
                            _mm256_zextsi128_si256(_mm_cvtsi32_si128(c.carry != 0 ? c.p[-1] : 0)));
        const __m256i index =
            _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi8(0x3F)),
                            _mm256_and_si256(_mm256_slli_epi16(before, 6), _mm256_set1_epi8(0x40)));
        const __m256i aToYa = _mm256_cmpeq_epi8(
            _mm256_and_si256(_mm256_sub_epi8(index, _mm256_set1_epi8(0x10)), contBits),
            _mm256_setzero_si256());
        if (conts != (leads << 1 | c.carry) || high != (leads | conts)) {
            Utf8Step(c, pairs, end, bestFit);
            continue;
        }
        __m256i letters = _mm256_add_epi8(index, _mm256_set1_epi8(static_cast<char>(0xB0)));
        if ((static_cast<std::uint32_t>(_mm256_movemask_epi8(aToYa)) & conts) != conts) {
            // ё, і and the rest of the block through the table, as LookUp does it.
            __m256i at = index;
            letters = _mm256_shuffle_epi8(wide[0], at);
            for (int k = 1; k < 8; ++k) {
                at = _mm256_sub_epi8(at, _mm256_set1_epi8(16));
                letters = _mm256_xor_si256(letters, _mm256_shuffle_epi8(wide[k], at));
            }
        }
        const __m256i r = _mm256_blendv_epi8(v, letters, cont);
        c.o = Compact(_mm256_castsi256_si128(r), leads & 0xFFFF, c.o);
        c.o = Compact(_mm256_extracti128_si256(r, 1), leads >> 16, c.o);
        c.carry = leads >> 31;
        const int lastEnd = c.carry != 0 ? 31 : 32;
        c.last = (conts >> (lastEnd - 1) & 1) != 0 ? c.p + lastEnd - 2 : nullptr;
        c.p += 32;
    }
    return static_cast<std::size_t>(Utf8Steps(c, pairs, end, bestFit) - out);
}
#endif

}  // namespace

std::size_t TranslateBodyText(const Charset& charset, const unsigned char* text, std::size_t length,
                              unsigned char* out) {
    if (charset.kind == CharsetKind::Table || charset.kind == CharsetKind::UnknownMarker) {
#if LSP_X86
        if (cpu_paths::Uses(cpu_paths::kAvx2)) {
            TableAvx2(charset.table, text, length, out);
            return length;
        }
        if (cpu_paths::Uses(cpu_paths::kSsse3)) {
            TableSsse3(charset.table, text, length, out);
            return length;
        }
#endif
        TableInWords(charset.table, text, length, out);
        return length;
    }
#if LSP_X86
    if (charset.kind == CharsetKind::Utf8 && cpu_paths::Uses(cpu_paths::kAvx2)) {
        return Utf8Avx2(text, length, out, charset.bestFit);
    }
    if (charset.kind == CharsetKind::Utf8 && cpu_paths::Uses(cpu_paths::kSsse3)) {
        return Utf8Ssse3(text, length, out, charset.bestFit);
    }
#endif
    if (charset.kind == CharsetKind::Latin) {
        // Best fit, but for the bytes a body keeps (LatinKeeps).
        const LatinKept kept = LatinKeeps(charset.upperHalf);
        unsigned char* o = out;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char b = text[i];
            if (b < 0x80 || kept.is[b - 0x80]) {
                *o++ = b;
                continue;
            }
            const ByteFit& f = charset.upperHalf[b - 0x80];
            std::memcpy(o, f.bytes, f.length);
            o += f.length;
        }
        return static_cast<std::size_t>(o - out);
    }
    std::memmove(out, text, length);
    bool changed = false;
    return TranslateRawText(charset, reinterpret_cast<char*>(out), length, &changed);
}

LatinKept LatinKeeps(const ByteFit* upperHalf) {
    LatinKept kept{};
    for (int b = 0; b < 128; ++b) {
        const ByteFit& f = upperHalf[b];
        for (int k = 0; k < f.length; ++k) {
            const unsigned char c = f.bytes[k];
            if (c >= 0x80) {
                const ByteFit& again = upperHalf[c - 0x80];
                kept.is[c - 0x80] = again.length != 1 || again.bytes[0] != c;
            }
        }
    }
    return kept;
}

std::size_t WholeTextBefore(const Charset& charset, const unsigned char* text, std::size_t length) {
    if (charset.kind != CharsetKind::Utf8) {
        return length;
    }
    for (std::size_t n = length; n > 0; --n) {
        if (text[n - 1] < 0x80) {
            return n;
        }
    }
    return length - Utf8OpenTail(reinterpret_cast<const char*>(text), length);
}
