// The texts the plug-in shows, joined into fixed buffers: cut off at the buffer's end and
// always terminated. Joined by hand, not formatted: the C library's formatting would bring
// its whole printf, floating point and all, into the DLL.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

// Appends at most `length` characters of `text` at `used`, never past the last character
// of the `size` bytes at `buffer`, and terminates the text.
inline void AppendText(char* buffer, std::size_t size, std::size_t& used, const char* text,
                       std::size_t length) {
    const std::size_t room = size - 1 - used;
    const std::size_t n = length < room ? length : room;
    std::memcpy(buffer + used, text, n);
    used += n;
    buffer[used] = '\0';
}

// `parts` one after another in `buffer` (`size` bytes, at least one).
inline void JoinTexts(char* buffer, std::size_t size, std::initializer_list<const char*> parts) {
    std::size_t used = 0;
    buffer[0] = '\0';
    for (const char* part : parts) {
        AppendText(buffer, size, used, part, std::strlen(part));
    }
}
