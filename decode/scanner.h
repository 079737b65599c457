// Decodes every RFC 2047 encoded word of one piece of header text.
#pragma once

#include <cstddef>

enum DecodeResult : int {
    kAllDecoded = 0,
    kPartlyDecoded = 1,
    kNothingEncoded = 2,
    kNothingDecodable = -1,
};

// `destination` must hold 3 * strlen(source) + 1 bytes with `html` on, and
// strlen(source) + 1 without. The result is NUL-terminated.
int DecodeEncodedWords(const char* source, char* destination, int translateNow,
                       const char* headerText, int html);

// Copies an undecodable word through: up to the end of the text, a CR (copied) or
// the pair "?=" (copied).
void CopyUndecodable(const char* source, char* destination, const char** nextSource,
                     char** nextDestination);
