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
