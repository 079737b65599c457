// Text in a charset of glibc's iconv, an oracle independent of the plug-in's tables.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

// `text` from `from` to `to` (iconv names) into *out; false when iconv cannot convert all
// of it (*out then holds what it did convert) or knows no such conversion.
inline bool IconvInto(const char* from, const char* to, const std::string& text, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert from " << from << " to " << to;
        out->clear();
        return false;
    }
    std::string in = text;
    out->assign(4 * text.size() + 16, '\0');
    char* inPos = in.data();
    char* outPos = out->data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out->size();
    const std::size_t r = iconv(cd, &inPos, &inLeft, &outPos, &outLeft);
    iconv_close(cd);
    out->resize(out->size() - outLeft);
    return r != static_cast<std::size_t>(-1);
}

// UTF-8 text in `charset` (an iconv name: "CP1251", "ISO-8859-1", "KOI8-R").
inline std::string Encoded(const char* charset, const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(IconvInto("UTF-8", charset, utf8, &out)) << utf8;
    return out;
}
