// What script the 8-bit text of a message being sent is in. The mail client writes the
// text in the Windows code page and labels it Latin-1 whatever it is; on a Russian
// Windows it is Windows-1251 Cyrillic. Whether it is, is the question the second opinion
// on a Latin label answers for incoming mail (IsWindows1251UnderLatinLabel,
// docs/CHARSET_LABELS.md): the same detector decides here, over the texts of a message
// or a part weighed together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/latin_text.h"
#include "decode/raw_charset.h"

// What the texts of one message (or one part) weighed so far say: their Cyrillic (and
// UTF-8) readings, and their reading under the label the client writes, iso-8859-1, read
// as windows-1252. A plain value: zero-initialised is empty.
struct TextEvidence {
    RawTextStats stats;
    LatinTextStats latin;
};

// Adds one run of text. A run boundary is a word boundary (as for AddRawText).
void AddText(TextEvidence& evidence, const char* text, std::size_t length);

enum class TextScript : std::uint8_t {
    Ascii,     // no byte of 0x80 and above
    Unsure,    // 8-bit bytes, but no letter beside a letter in any reading: a lone letter, signs
    Cyrillic,  // reads as Windows-1251 Cyrillic
    Utf8,      // valid UTF-8 holding a multi-byte character
    Other,     // Latin text, another Cyrillic charset, or bytes that are no text
};

TextScript ScriptOf(const TextEvidence& evidence);

// ScriptOf the text, less what it cannot tell: Unsure text takes the script of
// `fallback`, what the rest of the message says (the client writes all of it in one code
// page).
TextScript ScriptOr(const TextEvidence& evidence, TextScript fallback);

// Whether the text is valid UTF-8 holding a multi-byte character (such text is never
// taken for anything else).
bool HoldsUtf8(const char* text, std::size_t length);
