/*
 * Turns 8-bit text into encoded words or %XX parameter values, and cuts and folds them by the
 * width of the current line. All output goes through `Put`, which hands it to the sink's callback
 * and updates `column`; the three writers base their decisions on that count, so writing to the
 * target by another route would misplace folds. Each writer measures the room left, writes the
 * separator or a fold, then as much text as fits, and repeats from there. Where nothing fits, it
 * still writes one whole character, so its loop ends however long the label or attribute is.
 */
#include "decode/header_encoders.h"

#include <cstring>

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kFold[] = "\r\n";

// Each call encodes its bytes as a complete Base64 text with its own padding, so every word can be
// decoded alone.
void PutBase64(HeaderSink& sink, const unsigned char* bytes, std::size_t count) {
    for (; count >= 3; bytes += 3, count -= 3) {
        const unsigned group = unsigned{bytes[0]} << 16 | unsigned{bytes[1]} << 8 | bytes[2];
        const char out[4] = {kBase64Alphabet[group >> 18], kBase64Alphabet[(group >> 12) & 63],
                             kBase64Alphabet[(group >> 6) & 63], kBase64Alphabet[group & 63]};
        Put(sink, out, 4);
    }
    if (count > 0) {  // one or two bytes left: the group padded
        // Missing bytes count as zero bits. The two bytes D0 9F form the group D09F00, whose
        // indexes 52, 9 and 60 give "0J8=". D0 alone gives "0A==".
        const unsigned group =
            unsigned{bytes[0]} << 16 | (count == 2 ? unsigned{bytes[1]} << 8 : 0U);
        const char out[4] = {kBase64Alphabet[group >> 18], kBase64Alphabet[(group >> 12) & 63],
                             count == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=', '='};
        Put(sink, out, 4);
    }
}

// "=?" charset "?B?" ... "?=".
std::size_t WordOverhead(const char* charset) {
    // The 7 is "=?", "?B?" and "?=" together, so "utf-8" costs 12 characters before any text.
    return std::strlen(charset) + 7;
}

// How long a word may be on a line that holds `column` characters, `reserve` of the
// line kept free after it.
std::size_t WordRoom(std::size_t column, std::size_t reserve) {
    // The subtraction is unsigned, so `reserve` must not exceed `kFoldColumn`. With column 20 and
    // reserve 1 the room is 57; at column 1 with no reserve it is 77, which the word limit lowers
    // to 75.
    const std::size_t limit = kFoldColumn - reserve;
    if (column >= limit) {
        return 0;
    }
    return limit - column < kWordLimit ? limit - column : kWordLimit;
}

bool IsUtf8Continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// How many bytes of `text` from `at` fit into a word of at most `room` characters, cut
// between UTF-8 characters.
std::size_t BytesFitting(const EncodedText& text, std::size_t at, std::size_t room) {
    const std::size_t overhead = WordOverhead(text.charset);
    // Below one Base64 group nothing fits. Zero tells the caller to fold or to force a character.
    if (room < overhead + 4) {
        return 0;
    }
    // Only whole groups of four characters count. A room of 75 under "utf-8" leaves 63, which is
    // 15 groups or 45 bytes, and the word comes to 72 characters.
    std::size_t take = (room - overhead) / 4 * 3;
    if (take > text.length - at) {
        take = text.length - at;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(text.bytes);
    // Steps back while the byte after the cut continues a character. This can reach 0 when the
    // room is smaller than the first character. At the text's end there is no following byte to
    // read, and no cut.
    while (text.utf8 && take > 0 && at + take < text.length && IsUtf8Continuation(b[at + take])) {
        --take;
    }
    return take;
}

// The bytes of the character at `at`: one, or a UTF-8 sequence.
std::size_t CharacterLength(const EncodedText& text, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(text.bytes);
    // Starting at 1 means the result is never zero, even when `at` is on a stray continuation
    // byte, so callers that advance by it always move on.
    std::size_t take = 1;
    while (text.utf8 && at + take < text.length && IsUtf8Continuation(b[at + take])) {
        ++take;
    }
    return take;
}

bool KeptInPercentForm(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
           b == '.' || b == '_';
}

// The characters a byte takes in the %XX form.
std::size_t PercentLength(unsigned char b) {
    return KeptInPercentForm(b) ? 1 : 3;
}

void PutPercent(HeaderSink& sink, unsigned char b) {
    if (KeptInPercentForm(b)) {
        const char c = static_cast<char>(b);
        Put(sink, &c, 1);
        return;
    }
    const char out[3] = {'%', kHex[b >> 4], kHex[b & 15]};
    Put(sink, out, 3);
}

}  // namespace

void Put(HeaderSink& sink, const char* bytes, std::size_t length) {
    if (length == 0) {
        return;
    }
    sink.write(sink.target, bytes, length);
    const void* lf = nullptr;
    // Searches backwards, as only what follows the last line feed is on the current line. For CR
    // LF and a space, the feed is at index 1 of 3 bytes, so the column becomes 1.
    for (std::size_t i = length; i > 0; --i) {
        if (bytes[i - 1] == '\n') {
            lf = bytes + i - 1;
            break;
        }
    }
    sink.column = lf == nullptr
                      ? sink.column + length
                      : static_cast<std::size_t>(bytes + length - static_cast<const char*>(lf) - 1);
}

void Put(HeaderSink& sink, const char* text) {
    Put(sink, text, std::strlen(text));
}

void PutFold(HeaderSink& sink, const char* separator, std::size_t separatorLength) {
    Put(sink, kFold, 2);
    // An empty separator still needs a blank here: a line that does not start with one would not
    // continue the field.
    if (separatorLength == 0 || separatorLength > 8) {
        Put(sink, " ", 1);
    } else {
        Put(sink, separator, separatorLength);
    }
}

std::size_t EncodedWordLength(const char* charset, std::size_t count) {
    // Rounds up to whole groups, since padding fills the last one: 4 bytes in "utf-8" take 12 + 8
    // = 20 characters.
    return WordOverhead(charset) + (count + 2) / 3 * 4;
}

void PutEncodedWords(HeaderSink& sink, const WordPlace& place, const EncodedText& text,
                     std::size_t reserve) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.bytes);
    // Empty text writes nothing at all, not even the separator.
    for (std::size_t at = 0; at < text.length;) {
        const char* const blank = at == 0 ? place.separator : " ";
        const std::size_t blankLength = at == 0 ? place.separatorLength : 1;
        // The blank is not written yet, so its length is added to the column before measuring.
        std::size_t take = BytesFitting(text, at, WordRoom(sink.column + blankLength, reserve));
        // Column 1 stands for a new line holding just the fold's one space. The text moves there
        // only if all of it fits; a longer one is cut from the current line on.
        const bool whole = at == 0 && !place.mayCut && take < text.length &&
                           BytesFitting(text, 0, WordRoom(1, reserve)) == text.length;
        if ((take == 0 || whole) && (at > 0 || place.mayFold)) {
            PutFold(sink, blank, blankLength);
            // Measured again, because the fold has changed the column and already counts its
            // blank.
            take = BytesFitting(text, at, WordRoom(sink.column, reserve));
        } else {
            Put(sink, blank, blankLength);
        }
        if (take == 0) {
            take = CharacterLength(text, at);  // no room on any line: a label too long
        }
        Put(sink, "=?");
        Put(sink, text.charset);
        Put(sink, "?B?");
        PutBase64(sink, bytes + at, take);
        Put(sink, "?=");
        at += take;
    }
}

namespace {

// The length of the encoded character at `p` of a word's text.
std::size_t EncodedCharacter(const char* p, const char* end, char letter) {
    // The lengths stop at `end`: a short last B group counts as what is left of it, and a "="
    // without two characters after it counts as one.
    if (letter == 'B') {
        return end - p < 4 ? static_cast<std::size_t>(end - p) : 4;
    }
    return *p == '=' && end - p >= 3 ? 3 : 1;
}

}  // namespace

void PutRelabelledWord(HeaderSink& sink, const WordPlace& place, const char* label, char letter,
                       const char* text, std::size_t length) {
    const std::size_t overhead = WordOverhead(label);
    const char* p = text;
    const char* const end = text + length;
    // The body runs at least once, so an empty text still yields a word, unlike in
    // `PutEncodedWords`.
    do {
        const char* const blank = p == text ? place.separator : " ";
        const std::size_t blankLength = p == text ? place.separatorLength : 1;
        // The encoded characters that fit in `room`.
        const auto fitting = [&](std::size_t room) {
            const char* q = p;
            // `room` is compared with `overhead` first because their unsigned difference would
            // otherwise wrap to a huge value.
            while (q < end && room >= overhead &&
                   static_cast<std::size_t>(q - p) + EncodedCharacter(q, end, letter) <=
                       room - overhead) {
                q += EncodedCharacter(q, end, letter);
            }
            return q;
        };
        const char* q = fitting(WordRoom(sink.column + blankLength, 0));
        // A word that fits whole on a new line moves there rather than being cut.
        const bool whole = p == text && q < end && fitting(WordRoom(1, 0)) == end;
        // The `p < end` test keeps an empty word on its line, as `q == p` is then true without any
        // lack of room.
        if ((whole || q == p) && p < end && (p > text || place.mayFold)) {
            PutFold(sink, blank, blankLength);
            q = fitting(WordRoom(sink.column, 0));
        } else {
            Put(sink, blank, blankLength);
        }
        if (!place.mayCut) {
            // Taking everything, even past the limit, ends the loop after this one word.
            q = end;
        } else if (q == p && p < end) {
            q = p + EncodedCharacter(p, end, letter);  // no room on any line
        }
        const char head[] = {'?', letter, '?'};
        Put(sink, "=?");
        Put(sink, label);
        Put(sink, head, 3);
        Put(sink, p, static_cast<std::size_t>(q - p));
        Put(sink, "?=");
        p = q;
    } while (p < end);
}

void PutExtendedParameter(HeaderSink& sink, const char* separator, std::size_t separatorLength,
                          const char* attribute, const EncodedText& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.bytes);
    std::size_t encoded = 0;
    for (std::size_t i = 0; i < text.length; ++i) {
        encoded += PercentLength(bytes[i]);
    }
    // One column kept for the ";" of a parameter after it.
    constexpr std::size_t kLimit = kFoldColumn - 1;
    // The 4 is "*=" and the two apostrophes: "filename" with "utf-8" gives 8 + 5 + 4 = 17.
    const std::size_t head = std::strlen(attribute) + std::strlen(text.charset) + 4;
    if (sink.column + separatorLength + head + encoded <= kLimit || 1 + head + encoded <= kLimit) {
        if (sink.column + separatorLength + head + encoded <= kLimit) {
            Put(sink, separator, separatorLength);
        } else {
            PutFold(sink, separator, separatorLength);
        }
        Put(sink, attribute);
        Put(sink, "*=");
        Put(sink, text.charset);
        Put(sink, "''");
        for (std::size_t i = 0; i < text.length; ++i) {
            PutPercent(sink, bytes[i]);
        }
        return;
    }
    // Continuations, each on a line of its own, cut between %XX and between characters.
    std::size_t at = 0;
    for (unsigned section = 0; at < text.length; ++section) {
        // Only section 0 replaces the caller's separator and carries the charset. Later ones first
        // end the previous section with ";", for which `kLimit` keeps a column free.
        if (section == 0) {
            PutFold(sink, separator, separatorLength);
        } else {
            Put(sink, ";");
            PutFold(sink, " ", 1);
        }
        char number[16];
        std::size_t digits = 0;
        // Digits come out lowest first, so section 12 is stored as "21" and written backwards
        // below. The test follows the store, so section 0 still gets its "0".
        for (unsigned n = section;; n /= 10) {
            number[digits++] = static_cast<char>('0' + n % 10);
            if (n < 10) {
                break;
            }
        }
        Put(sink, attribute);
        Put(sink, "*");
        for (std::size_t d = digits; d > 0; --d) {
            Put(sink, &number[d - 1], 1);
        }
        Put(sink, "*=");
        if (section == 0) {
            Put(sink, text.charset);
            Put(sink, "''");
        }
        bool first = true;
        while (at < text.length) {
            // The width of the whole character is summed before any of it is written, so its %XX
            // groups stay in one section: the UTF-8 bytes D0 9F need 6 columns together.
            const std::size_t n = CharacterLength(text, at);
            std::size_t width = 0;
            for (std::size_t k = 0; k < n; ++k) {
                width += PercentLength(bytes[at + k]);
            }
            // The first character of a section is written whatever its width; otherwise a long
            // attribute would produce empty sections without end.
            if (!first && sink.column + width > kLimit) {
                break;
            }
            for (std::size_t k = 0; k < n; ++k) {
                PutPercent(sink, bytes[at + k]);
            }
            at += n;
            first = false;
        }
    }
}
