// UTF-8 text converted to Windows-1251, for mail whose encoded words (or whose
// Content-Type) say "utf-8". Switched by the TranslateUtf8 option.
#pragma once

#include <cstddef>

// True when the `length` characters at `name` are "utf-8", ignoring ASCII case.
bool IsUtf8Name(const char* name, std::size_t length);

// Converts `count` bytes of UTF-8 at `buffer` to Windows-1251 in place and returns the
// new length, never more than `count`. A character Windows-1251 has becomes its byte,
// any other character "?", and a malformed sequence one "?" per maximal subpart (the
// WHATWG rule, which Python's "replace" follows too). Bytes past the new length are
// left as they were.
std::size_t Utf8ToCp1251(unsigned char* buffer, std::size_t count);

// Adjacent UTF-8 words in the scanner's output, left as UTF-8 until the run ends and
// then converted together, so that a character a mailer split between two words
// comes out whole.
struct Utf8Run {
    char* start;  // null while no run is open
    char* end;    // just after the run's last word
};

// Converts the run in place, moves the bytes written after it (up to `outputEnd`) down
// behind the converted bytes, and closes the run. Returns the new output end.
char* CloseUtf8Run(Utf8Run* run, const char* outputEnd);

// Notes a word decoded into wordStart..wordEnd: a UTF-8 word that starts where the open
// run ends joins it; anything else first closes the open run (which moves the word
// down), then a UTF-8 word opens a new run. Returns the word's end.
char* NoteDecodedWord(Utf8Run* run, char* wordStart, char* wordEnd, bool utf8);
