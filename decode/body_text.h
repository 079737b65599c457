// Body text translated into Windows-1251 as it streams: a whole block at a time, from
// the input block into the output block. The bytes come out as the header block writes raw
// 8-bit text (TranslateRawText): a table's bytes, UTF-8 with "?" or its best fit, a Latin
// charset best fit but for the bytes a body keeps (LatinKeeps); only bytes of 0x80 and
// above change.
#pragma once

#include <cstddef>

#include "decode/charsets.h"

// Translates `length` bytes of text from `text` into `out`, which has room for
// TranslatedSizeFor(charset, length) bytes and does not overlap it (a table's text may be
// translated where it is: `out` == `text`); returns the length written. `charset` is a
// Table, Utf8 or Latin row. Table and UTF-8 text take 16 bytes a step where the CPU has
// SSSE3.
std::size_t TranslateBodyText(const Charset& charset, const unsigned char* text, std::size_t length,
                              unsigned char* out);

// Of a Latin charset's bytes of 0x80 and above (`upperHalf`), those a body keeps as they
// are: the Windows-1251 bytes its fits write that its own fit would change again (the
// euro sign's 0x88 is ˆ in windows-1252). So a translated body is its own translation:
// twice is once, also beyond the first stretch.
struct LatinKept {
    bool is[128];  // byte 0x80 + i
};
LatinKept LatinKeeps(const ByteFit* upperHalf);

// How many of the first `length` bytes of text may be translated before more of the text
// is known: all of them for a single-byte charset; for UTF-8 up to the last byte below
// 0x80 (no character, and no letter with the mark after it, spans one), or, in text
// without one, all but the open tail (Utf8OpenTail).
std::size_t WholeTextBefore(const Charset& charset, const unsigned char* text, std::size_t length);
