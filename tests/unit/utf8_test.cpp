// UTF-8 converted to Windows-1251: the converter, the declared "utf-8" and the
// TranslateUtf8 option that switches both.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "decode/charsets.h"
#include "decode/utf8.h"
#include "settings/options.h"

namespace {

// Converts with glibc iconv, or returns false when `to` lacks a character of `text`.
bool Iconv(const char* from, const char* to, const std::string& text, std::string* result) {
    // iconv_open takes the target first, the reverse of this helper's own parameter order.
    iconv_t cd = iconv_open(to, from);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Returning false alone would read as "the target lacks this character", so a converter
        // that cannot be opened is reported as a test failure too.
        ADD_FAILURE() << "iconv cannot convert from " << from << " to " << to;
        return false;
    }
    // iconv advances a non-const pointer through its input, hence the copy.
    std::string in = text;
    // Roomy enough that running out of output is not a cause of failure: neither UTF-32 to UTF-8
    // nor UTF-8 to CP1251, the two conversions asked for here, makes the text longer.
    std::string out(4 * text.size() + 4, '\0');
    char* inPos = in.data();
    char* outPos = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &inPos, &inLeft, &outPos, &outLeft);
    iconv_close(cd);
    // iconv counts outLeft down as it writes, so the difference is what was produced.
    out.resize(out.size() - outLeft);
    *result = out;
    // On failure *result still holds whatever was converted before the stop, so a caller must not
    // use it as the answer.
    return r != static_cast<std::size_t>(-1);
}

// Runs the converter over `input` in a buffer with canary bytes behind it.
std::string Convert(const std::string& input) {
    // 0xA5 also has the form of a UTF-8 continuation byte. For the input D0 alone, a converter
    // that looked past the given length would join D0 A5 into a letter instead of giving "?", so
    // an overread shows in the result as well.
    constexpr unsigned char kCanary = 0xA5;
    std::string buffer = input + std::string(8, static_cast<char>(kCanary));
    const std::size_t n =
        Utf8ToCp1251(reinterpret_cast<unsigned char*>(buffer.data()), input.size());
    // The conversion works in place, which is possible because each character or malformed part,
    // of one byte or more, becomes exactly one byte.
    EXPECT_LE(n, input.size()) << "the text grew";
    EXPECT_EQ(buffer.substr(input.size()), std::string(8, static_cast<char>(kCanary)))
        << "bytes past the text changed";
    // Only the first n bytes are the result; what lies between n and the old length is left over
    // from the input.
    return buffer.substr(0, n);
}

std::string Hex(const std::string& bytes) {
    std::string s;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        s += b;
    }
    return s;
}

// Switches TranslateUtf8 for one test and puts it back afterwards.
class Utf8Option : public testing::Test {
protected:
    void SetUp() override {
        saved = OptionTable[kTranslateUtf8].value;
        ResetDeclaredCharset();
    }
    void TearDown() override {
        OptionTable[kTranslateUtf8].value = saved;
        ResetDeclaredCharset();
    }
    std::int32_t saved = 0;
};

}  // namespace

TEST(Utf8ToCp1251, AgreesWithIconvOnEveryCharacterOfTheBasicPlaneAndBeyond) {
    // Every code point from U+0001 through U+FFFF except the surrogates, and a few
    // beyond, one after another in one buffer; iconv encodes them and says which
    // CP1251 has. Those it lacks must come out as one "?" each.
    std::string input;
    std::string expected;
    std::size_t mapped = 0;
    auto add = [&](char32_t c) {
        std::string utf8;
        const std::string utf32(reinterpret_cast<const char*>(&c), sizeof c);
        ASSERT_TRUE(Iconv("UTF-32LE", "UTF-8", utf32, &utf8)) << std::hex << static_cast<unsigned>(c);
        std::string cp1251;
        if (Iconv("UTF-8", "CP1251", utf8, &cp1251)) {
            ASSERT_EQ(cp1251.size(), 1u);
            mapped += static_cast<unsigned char>(cp1251[0]) >= 0x80;
        } else {
            cp1251 = "?";
        }
        input += utf8;
        expected += cp1251;
    };
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            add(c);
        }
    }
    for (char32_t c : {0x10000, 0x1F600, 0x20000, 0x10FFFF}) {
        add(c);
    }
    EXPECT_EQ(mapped, 127u) << "every byte 0x80-0xFF but 0x98 has a character";
    const std::string got = Convert(input);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i]) {
            ADD_FAILURE() << "character #" << i << ": " << Hex(got.substr(i, 1)) << "want "
                          << Hex(expected.substr(i, 1));
            break;
        }
    }
}

// The left column is read as UTF-8, so this source must stay saved in that encoding. Length in
// bytes plays no part in the result: the two CJK characters take three bytes each and the emoji
// four, yet each gives a single "?".
TEST(Utf8ToCp1251, ConvertsRussianTextAndWindows1251sOwnSigns) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    } const cases[] = {
        {"Привет, мир", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0"},
        {"Ёлка и ёж", "\xA8\xEB\xEA\xE0 \xE8 \xB8\xE6"},
        {"— «» € № …", "\x97 \xAB\xBB \x88 \xB9 \x85"},
        {"Ґґ Її Єє Ўў", "\xA5\xB4 \xAF\xBF \xAA\xBA \xA1\xA2"},  // Ukrainian, Belarusian
        {"plain ASCII <&LT;>", "plain ASCII <&LT;>"},
        // Characters CP1251 lacks: one "?" each, however long their sequence.
        {"é ü ß", "? ? ?"},
        {"中文 😀 x", "?? ? x"},
        {"\xC2\x98", "?"},  // U+0098: 0x98 is CP1251's one empty slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Convert(c.utf8), c.cp1251);
    }
}

TEST(Utf8ToCp1251, ReplacesEachMaximalSubpartOfAMalformedSequence) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1251;
    } const cases[] = {
        // Lone continuation bytes and bytes that never start a sequence.
        {"lone continuation", "a\x80z", "a?z"},
        {"two lone continuations", "\x80\xBF", "??"},
        {"never a lead byte", "\xF5\xFE\xFF", "???"},
        // Truncated sequences: one "?" for the part that was there, then go on with
        // the byte that broke it off.
        {"truncated at the end (2)", "\xD0", "?"},
        {"truncated at the end (3)", "\xE2\x80", "?"},
        {"truncated at the end (4)", "\xF0\x9F\x98", "?"},
        {"truncated by ASCII", "\xE2\x80<", "?<"},
        {"truncated by a lead byte", "\xE2\xD0\x9F", "?\xCF"},
        {"truncated twice", "\xF0\x9F\xF0\x9F\x98", "??"},
        // Overlong forms: the lead byte is refused, then each continuation alone.
        {"overlong slash (2)", "\xC0\xAF", "??"},
        {"overlong (2, C1)", "\xC1\xBF", "??"},
        {"overlong slash (3)", "\xE0\x80\xAF", "???"},
        {"overlong slash (4)", "\xF0\x80\x80\xAF", "????"},
        {"overlong of П", "\xE0\x84\x9F", "???"},
        // Surrogates and code points beyond U+10FFFF.
        {"high surrogate", "\xED\xA0\x80", "???"},
        {"low surrogate", "\xED\xBF\xBF", "???"},
        {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", "??????"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"last code point", "\xF4\x8F\xBF\xBF", "?"},
        {"error then a letter", "\x80\xD0\x9F\xD1\x80", "?\xCF\xF0"},
        // NUL is a character like any other.
        {"NUL", std::string("\xD0\x00", 2), std::string("?\x00", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as hex so that a mismatch in bytes that do not print, NUL among them, can be
        // read in the log.
        EXPECT_EQ(Hex(Convert(c.utf8)), Hex(c.cp1251));
    }
}

TEST(Utf8Name, IsUtf8ExactlyIgnoringAsciiCase) {
    EXPECT_TRUE(IsUtf8Name("utf-8", 5));
    EXPECT_TRUE(IsUtf8Name("UTF-8", 5));
    EXPECT_TRUE(IsUtf8Name("uTf-8?Q?", 5));  // the length is the name's own
    EXPECT_FALSE(IsUtf8Name("utf-8", 4));
    EXPECT_FALSE(IsUtf8Name("utf-88", 6));
    EXPECT_FALSE(IsUtf8Name("utf8", 4));
    EXPECT_FALSE(IsUtf8Name("utf_8", 5));
}

TEST_F(Utf8Option, DeclaredUtf8IsKnownOnlyWithTheOptionOn) {
    const char* const headers[] = {
        "Content-Type: text/plain; charset=utf-8",
        "Content-Type: text/plain; charset=\"UTF-8\"\r\n",
        "Content-Type: text/plain; charset = Utf-8; format=flowed",
    };
    for (const char* text : headers) {
        SCOPED_TRACE(text);
        OptionTable[kTranslateUtf8].value = 0;
        ResetDeclaredCharset();
        EXPECT_EQ(DeclaredCharset(text), -9);
        OptionTable[kTranslateUtf8].value = 1;
        ResetDeclaredCharset();
        EXPECT_EQ(DeclaredCharset(text), kUtf8Charset);
    }
    // Other spellings are unknown either way; the table's names are unchanged.
    for (const char* text :
         {"Content-Type: text/plain; charset=utf8", "Content-Type: text/plain; charset=utf-8 ;",
          "Content-Type: text/html; charset=utf-8"}) {
        SCOPED_TRACE(text);
        ResetDeclaredCharset();
        EXPECT_LT(DeclaredCharset(text), 0);
    }
    ResetDeclaredCharset();
    EXPECT_EQ(DeclaredCharset("Content-Type: text/plain; charset=koi8-r"), 1);
}

TEST_F(Utf8Option, ADeclaredUtf8IsCachedLikeAnyOtherCharset) {
    OptionTable[kTranslateUtf8].value = 1;
    EXPECT_EQ(DeclaredCharset("Content-Type: text/plain; charset=utf-8"), kUtf8Charset);
    EXPECT_EQ(DeclaredCharset(nullptr), kUtf8Charset);
}

TEST(Utf8TranslateBytes, ConvertsAndEndsAShortenedText) {
    // The plain-subject path translates the whole text, NUL included behind it.
    char text[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x80\x94 ok";
    const std::size_t length = std::strlen(text);
    EXPECT_EQ(TranslateBytes(reinterpret_cast<unsigned char*>(text), kUtf8Charset, length), 1);
    EXPECT_STREQ(text, "\xCF\xF0\xE8\xE2\xE5\xF2 \x97 ok");
    EXPECT_EQ(std::memcmp(text + length, "", 1), 0) << "the old terminator stays";

    // A run that keeps its length gets no terminator: the bytes after it are not its own.
    char run[] = "abcX";
    EXPECT_EQ(TranslateBytes(reinterpret_cast<unsigned char*>(run), kUtf8Charset, 3), 1);
    EXPECT_STREQ(run, "abcX");
}
