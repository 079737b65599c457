#include "decode/body_text.h"

#include <cstring>

#include "decode/byte_runs.h"
#include "decode/message.h"
#include "decode/utf8.h"

std::size_t TranslateBodyText(const Charset& charset, const unsigned char* text, std::size_t length,
                              unsigned char* out) {
    std::memcpy(out, text, length);
    bool changed = false;
    return TranslateRawText(charset, reinterpret_cast<char*>(out), length, &changed);
}

std::size_t WholeTextBefore(const Charset& charset, const unsigned char* text, std::size_t length) {
    if (charset.kind != CharsetKind::Utf8) {
        return length;
    }
    for (std::size_t n = length; n > 0; --n) {
        if (text[n - 1] < 0x80) {
            return n;
        }
    }
    return length - Utf8OpenTail(reinterpret_cast<const char*>(text), length);
}
