// Text in a charset of glibc's iconv, an oracle independent of the plug-in's tables.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

// UTF-8 text in `charset` (an iconv name: "CP1251", "ISO-8859-1", "KOI8-R").
inline std::string Encoded(const char* charset, const std::string& utf8) {
    iconv_t cd = iconv_open(charset, "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<std::size_t>(-1)) << utf8;
    out.resize(out.size() - outLeft);
    return out;
}
