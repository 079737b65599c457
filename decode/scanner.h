// Decodes every RFC 2047 encoded word of one piece of header text.
#pragma once

#include <cstddef>

enum DecodeResult : int {
    kAllDecoded = 0,
    kPartlyDecoded = 1,
    kNothingEncoded = 2,
    kNothingDecodable = -1,
};

// The destination size DecodeEncodedWords needs for a source of `length`
// characters: with `html` on a decoded byte may become "&LT;", so a Base64
// group of four characters can give twelve bytes; without it no word's output
// is longer than the word. Bytes after the terminator, within this size, may be
// overwritten when an escaped Q word turns out undecodable.
constexpr std::size_t DecodedSizeFor(std::size_t length, int html) {
    return (html != 0 ? 3 * length : length) + 1;
}

// Copies `source` into `destination` (sized by DecodedSizeFor), replacing each
// encoded word "=?charset?encoding?text?=" by its decoded bytes and copying
// undecodable ones through. With TranslateHeaders on, decoded bytes are
// translated to Windows-1251: by the decoder when `translateNow` is nonzero,
// else afterwards over each word's output. `headerText` (may be null) gives the
// declared charset for words labelled "UNKNOWN". Spaces and TABs between two
// decoded words are dropped. The result is NUL-terminated.
int DecodeEncodedWords(const char* source, char* destination, int translateNow,
                       const char* headerText, int html);

// The same for a caller that knows the source's length (its terminator is at
// source[length], with no NUL before it): no pass to measure it, and the output's
// length, without the terminator, comes back in *decodedLength.
int DecodeEncodedWordsN(const char* source, std::size_t length, char* destination, int translateNow,
                        const char* headerText, int html, std::size_t* decodedLength);

// Copies an undecodable word through from its opening "=?": up to the end of the
// text (a NUL is stored, the destination position stays on it), a CR (copied) or
// the pair "?=" (copied).
void CopyUndecodable(const char* source, char* destination, const char** nextSource,
                     char** nextDestination);
