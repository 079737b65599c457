// Writing 8-bit text into header fields the way every mailer reads it: as RFC 2047
// encoded words ("=?windows-1251?B?...?="), and a parameter value as RFC 2231's
// charset''%XX form, in continuations where it is long. Lines are folded so that none
// passes 78 characters (RFC 5322, 2.1.1) and no word passes 75 (RFC 2047, 2).
#pragma once

#include <cstddef>

inline constexpr std::size_t kFoldColumn = 78;
inline constexpr std::size_t kWordLimit = 75;

// Where header text goes, and how many characters its current line holds.
struct HeaderSink {
    void (*write)(void* target, const char* bytes, std::size_t length);
    void* target;
    std::size_t column;
};

// Writes bytes, counting the line from its last line feed.
void Put(HeaderSink& sink, const char* bytes, std::size_t length);
void Put(HeaderSink& sink, const char* text);

// Starts a new line in place of a separator: CR LF, then the separator when it is short
// (a long run of blanks would fill the new line), else one space.
void PutFold(HeaderSink& sink, const char* separator, std::size_t separatorLength);

// The bytes of `text` (one character each, or UTF-8, cut only between its characters).
struct EncodedText {
    const char* bytes;
    std::size_t length;
    const char* charset;  // the label the words carry
    bool utf8;
};

// Where the words go: the blanks before the first (may be none), and whether a fold may
// take their place. A fold adds a blank where there was none, and one right after a
// field's colon is read as a leading blank: there the first word stays on its line.
struct WordPlace {
    const char* separator;
    std::size_t separatorLength;
    bool mayFold;
    // Whether a text that fits one word may still be cut to fill the line. Not in a
    // display name: Python's email reads a blank between two words of a phrase.
    bool mayCut = true;
};

// Writes `text` as B words: the place's separator before the first, one space before
// each later one; where a word would not fit on the line a fold takes the separator's
// place (CR LF and the separator, or a space); a text that fits one word on a new line
// but not on this one moves there whole where it may not be cut. `reserve` characters must still
// fit after the last word (a closing quote, a parenthesis, ";").
void PutEncodedWords(HeaderSink& sink, const WordPlace& place, const EncodedText& text,
                     std::size_t reserve);

// Writes an encoded word's text under another label, `letter` its encoding as written:
// one word where it fits its line (or a new one), else cut between its encoded
// characters ("=XX" or one character in Q, four in B) into words that fit, as
// PutEncodedWords places them; where it may not be cut, it stays one word.
// The bytes and the encoding stay as they were.
void PutRelabelledWord(HeaderSink& sink, const WordPlace& place, const char* label, char letter,
                       const char* text, std::size_t length);

// Writes `attribute*=charset''%XX...` after `separator`, or, when that would not fit on
// a line, as continuations `attribute*0*=charset''...;` `attribute*1*=...` each on a
// line of its own. Bytes other than letters, digits and "-._" are %XX.
void PutExtendedParameter(HeaderSink& sink, const char* separator, std::size_t separatorLength,
                          const char* attribute, const EncodedText& text);

// The length of a B word holding `count` bytes in `charset`.
std::size_t EncodedWordLength(const char* charset, std::size_t count);
