/*
 * Lengthens a decoded run in place, by three bytes for each '<', and returns its new end.
 */
#include "translate/scan_modes.h"

#include <cstring>

// The caller must leave three writable bytes past `end` for each '<' in the run.
char* EscapeDecodedLessThan(char* start, char* end) {
    static constexpr char kEscaped[] = {'&', 'L', 'T', ';'};
    std::size_t count = 0;
    for (const char* p = start; p < end; ++p) {
        count += *p == '<' ? 1 : 0;
    }
    // From the back, so that every byte moves once.
    char* const escapedEnd = end + count * (sizeof kEscaped - 1);
    char* o = escapedEnd;
    for (const char* p = end; p > start;) {
        --p;
        if (*p == '<') {
            o -= sizeof kEscaped;
            std::memcpy(o, kEscaped, sizeof kEscaped);
        } else {
            *--o = *p;
        }
    }
    return escapedEnd;
}
