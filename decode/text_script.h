// What script the 8-bit text of a message being sent is in. The mail client writes the
// text in the Windows code page and labels it Latin-1 whatever it is; on a Russian
// Windows it is Windows-1251 Cyrillic. Latin text in a single-byte charset has few
// letters of 0x80 and above, each beside ASCII letters («Grüße», «créé»); Cyrillic is
// made of them. So the words tell the scripts apart, and the letter model
// (decode/letter_model.h) tells Windows-1251 from the other Cyrillic charsets and from
// bytes that are no text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/raw_charset.h"

// What the texts of one message (or one part) weighed so far say. A plain value:
// zero-initialised is empty.
struct TextEvidence {
    RawTextStats stats;
    std::uint32_t highBytes;  // bytes of 0x80 and above, all of them
    // Words (runs of letters, ASCII or Windows-1251 ones of 0x80 and above) of two or more
    // letters all of 0x80 and above, and words holding both kinds (but for the Latin
    // letters that look like Cyrillic ones: such a word counts as neither).
    std::uint32_t highWords;
    std::uint32_t mixedWords;
};

// Adds one run of text. A run boundary is a word boundary (as for AddRawText).
void AddText(TextEvidence& evidence, const char* text, std::size_t length);

enum class TextScript : std::uint8_t {
    Ascii,     // no byte of 0x80 and above
    Unsure,    // 8-bit bytes, but no word that tells: single letters, signs
    Cyrillic,  // reads as Windows-1251 Cyrillic
    Utf8,      // valid UTF-8 holding a multi-byte character
    Other,     // Latin text, another Cyrillic charset, or bytes that are no text
};

// The one decision: whether the text reads as Windows-1251 Cyrillic.
bool ReadsAsWindows1251(const TextEvidence& evidence);

TextScript ScriptOf(const TextEvidence& evidence);

// ScriptOf the text, less what it cannot tell: Unsure text takes the script of
// `fallback`, what the rest of the message says (the client writes all of it in one code
// page).
TextScript ScriptOr(const TextEvidence& evidence, TextScript fallback);

// Whether the text is valid UTF-8 holding a multi-byte character (such text is never
// taken for anything else).
bool HoldsUtf8(const char* text, std::size_t length);

// Whether Windows-1251 gives this byte a letter (Cyrillic, and the micro sign).
bool IsWindows1251Letter(unsigned char b);
