// Decodes every RFC 2047 encoded word of one piece of header text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"
#include "decode/encoded_word.h"
#include "decode/message.h"
#include "decode/utf8.h"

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

// When a decoded word is translated to Windows-1251 (while the switches translate at all).
enum class WordTranslation : std::uint8_t {
    // The decoders translate each byte they decode; a Q word's literal bytes stay as sent.
    DecodedBytes,
    // Each word's whole output is translated once it is decoded, literal bytes too, and
    // the translation counts as a second decoded step (a windows-1251 word counts once,
    // a word in an unlisted charset also counts a failure).
    WholeWord,
};

struct DecodeMode {
    WordTranslation translation;
    DecodedEscape escape;  // null: decoded bytes are written as they are
};

// Output bytes the scanner may need for each source character. An escape makes four bytes
// of a decoded '<', so a Base64 group of four characters can give twelve. Best fit: a byte
// of a Latin charset can become kLongestByteFit bytes («½» "1/2"), also a Q word's literal
// byte, one source character; a UTF-8 run growing in place needs at most kUtf8MostPerByte
// bytes for each of its bytes of 0x80 and above (utf8.h), each decoded from one source
// character at least, and one for each other byte. Without either, no word's output is
// longer than the word.
inline constexpr std::size_t kMostPerSourceChar = 3;
static_assert(kLongestByteFit <= kMostPerSourceChar && kUtf8MostPerByte <= kMostPerSourceChar);

// The destination size the scanner needs for a source of `length` characters, escaped or
// not, with best fit (WritesBestFit) or not. Bytes after the terminator, within this
// size, may be overwritten when an escaped Q word turns out undecodable, or when UTF-8 is
// converted behind its decoded bytes, and by the vector steps
// (cpu_paths), which store 16 bytes at a time.
constexpr std::size_t DecodedSizeFor(std::size_t length, bool escaped, bool bestFit = true) {
    const std::size_t most = escaped ? kMostPerSourceChar : bestFit ? kLongestByteFit : 1;
    return most * length + 1;
}

// Where a header line may meet the next one across a fold: two adjacent encoded words
// are one text even when a line end and the next line's indentation stand between them
// (RFC 2047, 6.2). What the scanner leaves open at a line's end makes one round trip
// through the caller: noted here (out), kept by the caller with the line's blanks and line
// end, and handed back ahead of the next piece (in). The caller reads and writes a piece
// at a time (at most 1023 characters), and a line's end is only settled by the next one.
// A caller that writes the open tail of a UTF-8 run (Utf8OpenTail: a cut sequence, a
// Cyrillic letter a mark could change) out without a fold converts it as UTF-8 is read
// under the switches (ReadingOf), as the scanner converts the rest of the run.
inline constexpr std::size_t kNoFold = static_cast<std::size_t>(-1);
struct Fold {
    // In: the destination starts with `carriedRun` bytes of a UTF-8 run that the last
    // line left open, then `heldText` bytes already written after it (the blanks after
    // that line's last word, its line end or a joining space). When the source's first
    // token, after blanks, is a word that decodes and is closed by its "?=", the word
    // takes the place of the held text and of the blanks, and a UTF-8 word goes on with
    // the run; else they all stay as they are.
    std::size_t carriedRun;
    std::size_t heldText;
    // In: the piece ends its line, so it may meet the next one: the two below are noted.
    bool endsLine;
    // Out: the output offset just after the last decoded word, closed by its "?=", when
    // nothing but blanks and the line feed follows it in the source; else kNoFold.
    std::size_t wordEnd;
    // Out: where the open tail (Utf8OpenTail) of a UTF-8 run that ends at wordEnd starts.
    // It is left unconverted, for the caller to convert or to carry into the next line;
    // else kNoFold.
    std::size_t openRun;
};

// Copies the `length` characters at `source` (a NUL at source[length], none before)
// into `destination` (sized by DecodedSizeFor), replacing each encoded word
// "=?charset?encoding?text?=" by its decoded bytes and copying undecodable ones
// through; the output is NUL-terminated. Decoded bytes are translated to Windows-1251
// when the context's switches say so, as `mode` says; spaces and TABs between two
// decoded words are dropped. Raw 8-bit text outside decoded words is translated through
// the message's raw charset, if it has one. With `fold`, the piece is a header line that
// may continue the last one and meet the next (see Fold).
ScanResult DecodeEncodedWords(const DecodeContext& context, DecodeMode mode, const char* source,
                              std::size_t length, char* destination, Fold* fold = nullptr);

// Copies an undecodable word through from its opening "=?": up to the end of the
// text (a NUL is stored, the destination position stays on it), a CR (copied) or
// the pair "?=" (copied).
void CopyUndecodable(const char* source, char* destination, const char** nextSource,
                     char** nextDestination);
