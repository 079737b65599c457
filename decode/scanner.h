// Decodes every RFC 2047 encoded word of one piece of header text.
#pragma once

#include <cstddef>

#include "decode/header_decoder.h"

enum class DecodeResult : int {
    AllDecoded = 0,         // at least one word decoded, nothing failed
    PartlyDecoded = 1,      // at least one word decoded, something failed
    NothingEncoded = 2,     // no encoded word: the text was plain
    NothingDecodable = -1,  // nothing decoded, something failed
};

constexpr bool SomethingDecoded(DecodeResult r) {
    return r == DecodeResult::AllDecoded || r == DecodeResult::PartlyDecoded;
}

struct ScanResult {
    DecodeResult result;
    std::size_t length;  // of the output, without its terminator
    bool rawChanged;     // raw 8-bit text outside the words was translated
};

// The destination size the scanner needs for a source of `length` characters: with
// `html` on a decoded byte may become "&LT;", so a Base64 group of four characters
// can give twelve bytes; without it no word's output is longer than the word. Bytes
// after the terminator, within this size, may be overwritten when an escaped Q word
// turns out undecodable, or when UTF-8 is converted behind its decoded bytes.
constexpr std::size_t DecodedSizeFor(std::size_t length, bool html) {
    return (html ? 3 * length : length) + 1;
}

// Copies the `length` characters at `source` (a NUL at source[length], none before)
// into `destination` (sized by DecodedSizeFor), replacing each encoded word
// "=?charset?encoding?text?=" by its decoded bytes and copying undecodable ones
// through; the output is NUL-terminated. Decoded bytes are translated to Windows-1251
// when the decoder's switches say so, by the word decoder or afterwards as `mode`
// says; spaces and TABs between two decoded words are dropped. Once the decoder's raw
// charset is set (SetRawCharset), raw 8-bit text outside decoded words is translated
// through it too.
ScanResult DecodeEncodedWords(HeaderDecoder& decoder, DecodeMode mode, const char* source,
                              std::size_t length, char* destination);

// Where a header line may meet the next one across a fold: two adjacent encoded words
// are one text even when a line end and the next line's indentation stand between them
// (RFC 2047, 6.2).
inline constexpr std::size_t kNoFold = static_cast<std::size_t>(-1);
struct FoldEdge {
    // In: the destination starts with this many bytes of a UTF-8 run the previous line
    // left open; the first word, if UTF-8 too, joins it.
    std::size_t carriedRun;
    // Out: the output offset just after the last decoded word, closed by its "?=", when
    // nothing but blanks and the line feed follows it in the source; else kNoFold.
    std::size_t wordEnd;
    // Out: where a UTF-8 run that ends at wordEnd starts. It is left unconverted, for the
    // caller to convert or to carry into the next line; else kNoFold.
    std::size_t openRun;
};

// DecodeEncodedWords for a header line, telling where it may meet the next.
ScanResult DecodeEncodedWords(HeaderDecoder& decoder, DecodeMode mode, const char* source,
                              std::size_t length, char* destination, FoldEdge* fold);

// Whether the `length` characters at `text` (NUL-terminated) start with an encoded word
// that decodes and is closed by its "?=". `scratch` takes its output (DecodedSizeFor).
bool StartsWithClosedWord(HeaderDecoder& decoder, DecodeMode mode, const char* text,
                          std::size_t length, char* scratch);

// Copies an undecodable word through from its opening "=?": up to the end of the
// text (a NUL is stored, the destination position stays on it), a CR (copied) or
// the pair "?=" (copied).
void CopyUndecodable(const char* source, char* destination, const char** nextSource,
                     char** nextDestination);
