// How the translators have the scanner write what it decodes.
#pragma once

#include "decode/scanner.h"

// The header pass: the decoders translate as they go, and each decoded '<' is written
// "&LT;" (EscapeDecodedLessThan): the lines are read by a display that may take them for
// HTML, where a bare '<' would start a tag and hide the text after it. A '<' that stands
// in the header as it is stays.
char* EscapeDecodedLessThan(char* start, char* end);
inline constexpr DecodeMode kHeaderLineMode{WordTranslation::DecodedBytes, EscapeDecodedLessThan};
// The subject update, for the subject box: each word translated once decoded, nothing
// escaped.
inline constexpr DecodeMode kSubjectMode{WordTranslation::WholeWord, nullptr};
