// UTF-8 converted to Windows-1251 in place, over any bytes. Valid UTF-8 is checked
// against glibc's iconv, character by character (one it cannot give becomes "?"); any
// input keeps its ASCII characters other than "?" in order, and never grows. Best fit
// (the first byte odd) stays within the room it asks for, keeps the bytes after the text
// (the second byte says how many), and agrees with the plain conversion wherever that has
// a character.
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/utf8.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The code points of valid UTF-8, or false.
bool CodePoints(const std::string& utf8, std::u32string* out) {
    static iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
    FUZZ_CHECK(decoder != reinterpret_cast<iconv_t>(-1));
    out->assign(utf8.size(), U'\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = reinterpret_cast<char*>(out->data());
    std::size_t toLeft = out->size() * 4;
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    if (iconv(decoder, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        return false;
    }
    out->resize(out->size() - toLeft / 4);
    return true;
}

char Cp1251Of(char32_t c) {
    static iconv_t encoder = iconv_open("CP1251", "UTF-32LE");
    FUZZ_CHECK(encoder != reinterpret_cast<iconv_t>(-1));
    char* in = reinterpret_cast<char*>(&c);
    std::size_t inLeft = 4;
    char byte = '?';
    char* to = &byte;
    std::size_t toLeft = 1;
    iconv(encoder, nullptr, nullptr, nullptr, nullptr);
    return iconv(encoder, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ? '?' : byte;
}

}  // namespace

namespace {

void CheckBestFit(const std::string& input, std::size_t after, const std::string& plain) {
    const std::size_t room = kUtf8MostPerByte * input.size() + after;
    auto* buffer = static_cast<unsigned char*>(std::malloc(room + 1));
    std::memcpy(buffer, input.data(), input.size());
    std::memset(buffer + input.size(), 'T', after);
    const std::size_t n = Utf8ToCp1251Keeping(buffer, input.size(), after, true);
    FUZZ_CHECK(n + after <= room);
    FUZZ_CHECK(std::string(reinterpret_cast<char*>(buffer) + n, after) == std::string(after, 'T'));
    const std::string fit(reinterpret_cast<const char*>(buffer), n);
    std::free(buffer);
    // The plain conversion's ASCII stands in the best fit too, in its order (a fit adds
    // more, never a '<'; a mark may change the Cyrillic letter before it).
    const auto count = [](const std::string& t, char c) {
        return std::count(t.begin(), t.end(), c);
    };
    FUZZ_CHECK(count(fit, '<') == count(plain, '<'));
    std::size_t j = 0;
    for (const char c : AsciiBut(plain, '?')) {
        while (j < fit.size() && fit[j] != c) {
            ++j;
        }
        FUZZ_CHECK(j < fit.size());
        ++j;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool bestFit = size >= 2 && (data[0] & 1) != 0;
    const std::size_t after = bestFit ? data[1] % 8 : 0;
    if (bestFit) {
        data += 2;
        size -= 2;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto* buffer = static_cast<unsigned char*>(std::malloc(size + 1));
    std::memcpy(buffer, data, size);
    const std::size_t n = Utf8ToCp1251(buffer, size);
    FUZZ_CHECK(n <= size);
    const std::string output(reinterpret_cast<const char*>(buffer), n);
    std::free(buffer);

    FUZZ_CHECK(AsciiBut(output, '?') == AsciiBut(input, '?'));
    std::u32string codePoints;
    if (CodePoints(input, &codePoints)) {
        std::string expected;
        for (const char32_t c : codePoints) {
            expected += c < 0x80 ? static_cast<char>(c) : Cp1251Of(c);
        }
        FUZZ_CHECK(output == expected);
    }
    if (bestFit) {
        CheckBestFit(input, after, output);
    }
    return 0;
}
