// UTF-8 converted to Windows-1251: the converter, the declared "utf-8" and the
// TranslateUtf8 option that switches both.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/charsets.h"
#include "decode/message.h"
#include "decode/scanner.h"
#include "decode/utf8.h"
#include "settings/options.h"
#include "tests/support/encoded_text.h"
#include "tests/support/word_encoders.h"
#include "tests/support/scan_helpers.h"
#include "tests/support/translate_files.h"
#include "translate/translators.h"

namespace {

// Runs the converter over `input` in a buffer with canary bytes behind it.
std::string Convert(const std::string& input) {
    constexpr unsigned char kCanary = 0xA5;
    // The conversion works in place, so the canaries sit directly behind the text. Only the size
    // of the input is passed on, and a write past it changes a canary.
    std::string buffer = input + std::string(8, static_cast<char>(kCanary));
    const std::size_t n =
        Utf8ToCp1251(reinterpret_cast<unsigned char*>(buffer.data()), input.size());
    EXPECT_LE(n, input.size()) << "the text grew";
    EXPECT_EQ(buffer.substr(input.size()), std::string(8, static_cast<char>(kCanary)))
        << "bytes past the text changed";
    // The buffer keeps its old size after the conversion; only the first n bytes are the result,
    // and leftovers of the longer UTF-8 text may follow them.
    return buffer.substr(0, n);
}

std::string QuotedEveryByte(const std::string& bytes) {
    std::string s;
    // Room for "=", two hex digits and the terminator.
    char hex[4];
    // The bytes must be unsigned here: as a negative char, 0xD0 would be widened to FFFFFFD0 and
    // cut off by the buffer size, giving "=FF" instead of "=D0".
    for (unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "=%02X", c);
        s += hex;
    }
    return s;
}

// Builds one encoded word around raw bytes, which need not be valid UTF-8 on their own; the split
// tests rely on that. An encoding other than 'B' gets the quoted form, where even letters and
// spaces are written as hex.
std::string Utf8Word(char encoding, const std::string& bytes) {
    return "=?utf-8?" + std::string(1, encoding) + "?" +
           (encoding == 'B' ? EncodeB(bytes) : QuotedEveryByte(bytes)) + "?=";
}

const char kUtf8Headers[] = "From: a\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n";
const char kPrivet[] = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in Windows-1251
// The same word as kPrivet in UTF-8: six letters of two bytes each, so a conversion halves its
// length.
const char kPrivetUtf8[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

}  // namespace

TEST(Utf8ToCp1251, AgreesWithIconvOnEveryCharacterOfTheBasicPlaneAndBeyond) {
    // Every code point from U+0001 through U+FFFF except the surrogates, and a few
    // beyond, one after another in one buffer; iconv encodes them and says which
    // CP1251 has. Those it lacks must come out as one "?" each.
    std::string input;
    std::string expected;
    std::size_t mapped = 0;
    // The ASSERT macros inside the lambda leave only the lambda. A failed character is then
    // missing from both input and expected, and the loop goes on with the next one.
    auto add = [&](char32_t c) {
        std::string utf8;
        // The memory of a char32_t is handed to iconv as it lies, which matches "UTF-32LE" on a
        // little-endian machine only.
        const std::string utf32(reinterpret_cast<const char*>(&c), sizeof c);
        ASSERT_TRUE(IconvInto("UTF-32LE", "UTF-8", utf32, &utf8))
            << std::hex << static_cast<unsigned>(c);
        std::string cp1251;
        if (IconvInto("UTF-8", "CP1251", utf8, &cp1251)) {
            ASSERT_EQ(cp1251.size(), 1u);
            // ASCII is left out of the count, so it covers just the upper half of the code page:
            // 128 byte values less the empty 0x98 make 127.
            mapped += static_cast<unsigned char>(cp1251[0]) >= 0x80;
        } else {
            cp1251 = "?";
        }
        input += utf8;
        expected += cp1251;
    };
    // U+0000 is left out here; NUL has its own row in the malformed-sequence test.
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
    // Each character yields one byte whether it is mapped or replaced, so the index in the output
    // is also the character's index in the input. The loop stops at the first difference, as one
    // slip would shift everything after it.
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i]) {
            ADD_FAILURE() << "character #" << i << ": " << Hex(got.substr(i, 1)) << "want "
                          << Hex(expected.substr(i, 1));
            break;
        }
    }
}

TEST(Utf8ToCp1251, ConvertsRussianTextAndWindows1251sOwnSigns) {
    // The left column relies on this source being compiled as UTF-8. The right column spells out
    // Windows-1251 bytes, so a sequence of two, three or four bytes shrinks to one byte, either
    // its own sign or "?".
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
    // The allowed second byte depends on the lead byte. After E0 it must be A0 to BF, so in E0 80
    // AF the 80 cannot continue the sequence and three "?" come out. E2 80 is a good beginning, so
    // it gives a single "?" when "<" breaks it off, and "<" itself is kept. The strings are
    // std::string because one row contains a NUL.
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
        // Compared as hex so that a failure shows the bytes, including NUL and those that are not
        // valid text in the terminal.
        EXPECT_EQ(Hex(Convert(c.utf8)), Hex(c.cp1251));
    }
}

// A UTF-8 run's open tail (what a word on the next line could still change) is cut sequences
// and letters, never a character best fit writes otherwise: a line's text is the same
// whether TranslateLatin's best fit or plain UTF-8 converts what a fold left open.
TEST(Utf8OpenTail, ReadsTheSameBestFitOrNot) {
    // The empty cut leaves the letter last; the others are the proper beginnings of a two-byte, a
    // three-byte and a four-byte sequence.
    const std::string cuts[] = {"", "\xD0", "\xE2", "\xE2\x80", "\xF0", "\xF0\x9F", "\xF0\x9F\x98"};
    std::size_t withLetter = 0;
    // The range is exactly what two bytes can encode. For 0x41F the lead byte is C0 | 10 = D0 and
    // the second is 80 | 1F = 9F, the letter П.
    for (unsigned code = 0x80; code < 0x800; ++code) {
        // Every two-byte character (Cyrillic, Latin letters Windows-1251 lacks, signs)
        // before each cut sequence.
        const std::string letter{static_cast<char>(0xC0 | (code >> 6)),
                                 static_cast<char>(0x80 | (code & 0x3F))};
        for (const std::string& cut : cuts) {
            const std::string text = "ab" + letter + cut;
            // The result counts bytes from the end of the text. It may reach back over the letter,
            // but kUtf8OpenMost is its upper limit, whatever precedes the cut.
            const std::size_t open = Utf8OpenTail(text.data(), text.size());
            ASSERT_LE(open, kUtf8OpenMost);
            withLetter += open > cut.size() ? 1 : 0;
            // Only the open tail is converted, once without and once with best fit, each in its
            // own copy since the conversion overwrites its input. The zero bytes behind it are
            // spare room; the comparison covers just the n and m bytes returned.
            std::string plain = text.substr(text.size() - open) + std::string(16, '\0');
            std::string fit = plain;
            const std::size_t n =
                Utf8ToCp1251(reinterpret_cast<unsigned char*>(plain.data()), open, false);
            const std::size_t m =
                Utf8ToCp1251(reinterpret_cast<unsigned char*>(fit.data()), open, true);
            ASSERT_EQ(Hex(plain.substr(0, n)), Hex(fit.substr(0, m))) << Hex(text);
        }
    }
    // Without a tail that reaches into a letter, the comparison above would have tested nothing
    // but cut sequences and passed without proving its point.
    EXPECT_GT(withLetter, 0U) << "some tails hold a letter";
}

TEST(Utf8Name, FoundExactlyIgnoringAsciiCase) {
    // The address is compared: a match returns the one shared kUtf8 object, not a copy, and other
    // code can test for UTF-8 by pointer.
    EXPECT_EQ(FindCharset("utf-8", 5), &kUtf8);
    EXPECT_EQ(FindCharset("UTF-8", 5), &kUtf8);
    EXPECT_EQ(FindCharset("uTf-8?Q?", 5), &kUtf8);  // the length is the name's own
    // The length decides, not the terminator: four characters are "utf-", which must not match as
    // a prefix, just as "utf-88" must not match as an extension.
    EXPECT_EQ(FindCharset("utf-8", 4), nullptr);
    EXPECT_EQ(FindCharset("utf-88", 6), nullptr);
    EXPECT_EQ(FindCharset("utf_8", 5), nullptr);
    EXPECT_EQ(FindCharset("utf8", 4), nullptr);
}

TEST(Utf8Declared, KnownOnlyWhileUtf8IsOn) {
    const char* const headers[] = {
        "Content-Type: text/plain; charset=utf-8",
        "Content-Type: text/plain; charset=\"UTF-8\"\r\n",
        "Content-Type: text/plain; charset = Utf-8; format=flowed",
    };
    for (const char* text : headers) {
        SCOPED_TRACE(text);
        // With the option off, the header still counts as declaring something; it is the value
        // that is not known.
        EXPECT_EQ(DeclaredCharset(text, DeclaringSwitches(false)).status,
                  DeclaredStatus::UnknownValue);
        const DeclaredLookup on = DeclaredCharset(text, DeclaringSwitches(true));
        EXPECT_EQ(on.status, DeclaredStatus::Found);
        EXPECT_EQ(on.charset, &kUtf8);
    }
    // Other spellings are unknown either way; the table's names are unchanged.
    for (const char* text :
         {"Content-Type: text/plain; charset=utf8", "Content-Type: text/plain; charset=utf-8 ;",
          "Content-Type: text/html; charset=utf-8"}) {
        SCOPED_TRACE(text);
        // Only Found is ruled out. Which other status each of these headers gets is left open,
        // since a space before the semicolon, a different spelling and text/html are refused for
        // different reasons.
        EXPECT_NE(DeclaredCharset(text, DeclaringSwitches(true)).status, DeclaredStatus::Found);
    }
    // Switching utf-8 on must not hide the charsets that were known without it.
    const DeclaredLookup koi =
        DeclaredCharset("Content-Type: text/plain; charset=koi8-r", DeclaringSwitches(true));
    EXPECT_EQ(koi.charset, &kKoi8r);
}

TEST(Utf8TranslateBytes, ConvertsAndEndsAShortenedText) {
    // The plain-subject path translates the whole text, NUL included behind it.
    char text[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x80\x94 ok";
    // Taken before the conversion, because the text shrinks from 19 bytes to 11: twelve bytes of
    // letters become six and the three-byte dash becomes one.
    const std::size_t length = std::strlen(text);
    EXPECT_EQ(TranslateBytes(reinterpret_cast<unsigned char*>(text), kUtf8, length),
              TranslateOutcome::Translated);
    // The string comparison needs a terminator at index 11, which the translation writes because
    // the text became shorter. Without it the leftover UTF-8 bytes would be read as part of the
    // subject.
    EXPECT_STREQ(text, "\xCF\xF0\xE8\xE2\xE5\xF2 \x97 ok");
    EXPECT_EQ(std::memcmp(text + length, "", 1), 0) << "the old terminator stays";

    // A run that keeps its length gets no terminator: the bytes after it are not its own.
    char run[] = "abcX";
    // Only "abc" is handed over. A terminator written at index 3 would overwrite the X, which
    // belongs to whatever follows the run.
    EXPECT_EQ(TranslateBytes(reinterpret_cast<unsigned char*>(run), kUtf8, 3),
              TranslateOutcome::Translated);
    EXPECT_STREQ(run, "abcX");
}

TEST(Utf8Scanner, Cases) {
    // Adjacent UTF-8 words form a run that is converted as a whole: D0 in one word and 9F in the
    // next give the single byte CF. Anything that ends the run, such as plain text, a line break,
    // a copied word or a word in another charset, leaves D0 and 9F as separate errors, one "?"
    // each. The rows use designated initializers, so they must name the fields in the order
    // declared here.
    struct Case {
        const char* why;
        std::string in;
        std::string out;
        // Tells more than the text does. With utf8 off, the same bytes come out whether the
        // decoder or a later pass translates, but the later pass refuses the charset and the
        // result drops to kPartlyDecoded.
        DecodeResult result;
        bool byDecoder = true;  // else each word translated afterwards
        // The escape is inserted before the conversion, so "<" between D0 and 9F becomes "&LT;"
        // and breaks the sequence: "?&LT;?".
        bool escaped = false;   // decoded < written &LT; as the header pass does
        bool utf8 = true;
        // When true, words in an unlisted charset are decoded with their bytes unconverted; when
        // false, they stay in the text as written. A known utf-8 is converted in both cases.
        bool ignoreCharset = true;
        // When false, utf-8 is treated like an unlisted charset even if utf8 is on.
        bool translateHeaders = true;
        // The message headers that give UNKNOWN words their charset. With null, no declaration is
        // supplied.
        const char* headers = nullptr;
    } const cases[] = {
        // Russian text in either encoding, the name in any case.
        {.why = "B word",
         .in = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .out = kPrivet,
         .result = kAllDecoded},
        {.why = "Q word",
         .in = "Subject: =?UTF-8?q?=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82,_=D0=BC=D0=B8=D1=80?= !",
         .out = std::string("Subject: ") + kPrivet + ", \xEC\xE8\xF0 !",
         .result = kAllDecoded},
        {.why = "converted afterwards too, counted once",
         .in = "=?Utf-8?B?0J/RgNC40LLQtdGC?=",
         .out = kPrivet,
         .result = kAllDecoded,
         .byDecoder = false},
        {.why = "known with IgnoreCharSet off",
         .in = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .out = kPrivet,
         .result = kAllDecoded,
         .ignoreCharset = false},
        {.why = "literal bytes of a Q word belong to the text",
         .in = "=?utf-8?Q?\xD0\x9F=D1=80?=",
         .out = "\xCF\xF0",
         .result = kAllDecoded},
        // Switched off, or TranslateHeaders off: an unlisted charset as ever.
        {.why = "off: bytes as they are",
         .in = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .out = kPrivetUtf8,
         .result = kAllDecoded,
         .utf8 = false},
        {.why = "off: the refused translation afterwards counts",
         .in = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .out = kPrivetUtf8,
         .result = kPartlyDecoded,
         .byDecoder = false,
         .utf8 = false},
        {.why = "off: refused with IgnoreCharSet off",
         .in = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .out = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .result = kNothingDecodable,
         .utf8 = false,
         .ignoreCharset = false},
        {.why = "off: adjacent words joined byte for byte",
         .in = "=?utf-8?Q?=D0?= =?utf-8?Q?=9F?=",
         .out = "\xD0\x9F",
         .result = kAllDecoded,
         .utf8 = false},
        {.why = "TranslateHeaders off: bytes as they are",
         .in = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .out = kPrivetUtf8,
         .result = kAllDecoded,
         .byDecoder = false,
         .translateHeaders = false},
        {.why = "TranslateHeaders off: refused with IgnoreCharSet off",
         .in = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .out = "=?utf-8?B?0J/RgNC40LLQtdGC?=",
         .result = kNothingDecodable,
         .ignoreCharset = false,
         .translateHeaders = false},
        {.why = "another spelling is unlisted",
         .in = "=?utf8?Q?=D0=9F?=",
         .out = "\xD0\x9F",
         .result = kAllDecoded},
        {.why = "a language suffix is unlisted",
         .in = "=?utf-8*ru?Q?=D0=9F?=",
         .out = "=?utf-8*ru?Q?=D0=9F?=",
         .result = kNothingDecodable,
         .ignoreCharset = false},
        // What Windows-1251 has and lacks.
        {.why = "Windows-1251's own signs",
         .in = Utf8Word('B', "— «ёлка» € №5"),
         .out = "\x97 \xAB\xB8\xEB\xEA\xE0\xBB \x88 \xB9"
                "5",
         .result = kAllDecoded},
        {.why = "emoji and CJK",
         .in = Utf8Word('Q', "😀 中文!"),
         .out = "? ?"
                "?!",
         .result = kAllDecoded},
        // Malformed text: never a failure.
        {.why = "lone continuation",
         .in = "=?utf-8?Q?a=80b?=",
         .out = "a?b",
         .result = kAllDecoded},
        {.why = "truncated", .in = "=?utf-8?Q?=E2=80?= x", .out = "? x", .result = kAllDecoded},
        {.why = "overlong", .in = "=?utf-8?Q?=C0=AF?=", .out = "??", .result = kAllDecoded},
        {.why = "surrogate", .in = "=?utf-8?Q?=ED=A0=80?=", .out = "???", .result = kAllDecoded},
        {.why = "malformed, converted afterwards",
         .in = "=?utf-8?Q?=ED=A0=80?=",
         .out = "???",
         .result = kAllDecoded,
         .byDecoder = false},
        // Runs of adjacent words.
        {.why = "a character split between two words",
         .in = "=?utf-8?Q?=D0?= =?utf-8?Q?=9F?=",
         .out = "\xCF",
         .result = kAllDecoded},
        {.why = "split, nothing between",
         .in = "=?utf-8?B?0J/R?==?utf-8?B?gA==?=",
         .out = "\xCF\xF0",
         .result = kAllDecoded},
        {.why = "split over three words",
         .in = "=?utf-8?Q?=F0?=\t=?utf-8?Q?=9F=98?= =?utf-8?Q?=80=D0=9F?=",
         .out = "?\xCF",
         .result = kAllDecoded},
        {.why = "plain text between: two runs",
         .in = "=?utf-8?Q?=D0?= x =?utf-8?Q?=9F?=",
         .out = "? x ?",
         .result = kAllDecoded},
        {.why = "8-bit plain text between: two runs, the text untouched",
         .in = "=?utf-8?Q?=D0?= \x9F =?utf-8?Q?=9F?=",
         .out = "? \x9F ?",
         .result = kAllDecoded},
        {.why = "8-bit plain text before a word stays as it is",
         .in = "\xD0\x9F =?utf-8?Q?=D0=9F?=",
         .out = "\xD0\x9F \xCF",
         .result = kAllDecoded},
        {.why = "a line break between: two runs",
         .in = "=?utf-8?Q?=D0?=\r\n =?utf-8?Q?=9F?=",
         .out = "?\r\n ?",
         .result = kAllDecoded},
        {.why = "a copied word between: two runs",
         .in = "=?utf-8?Q?=D0?= =?utf-8?X?a?= =?utf-8?Q?=9F?=",
         .out = "? =?utf-8?X?a?= ?",
         .result = kPartlyDecoded},
        {.why = "a KOI8-R word after a run is not part of it",
         .in = "=?utf-8?Q?=D0?= =?koi8-r?Q?=A3?= tail",
         .out = "?\xB8 tail",
         .result = kAllDecoded},
        {.why = "a KOI8-R word after a run, translated afterwards",
         .in = "=?utf-8?Q?=D0?= =?koi8-r?Q?=A3?= tail",
         .out = "?\xB8 tail",
         .result = kAllDecoded,
         .byDecoder = false},
        {.why = "a KOI8-R word before a run is not part of it",
         .in = "=?koi8-r?Q?=C3?= =?utf-8?Q?=9F?=",
         .out = "\xF6?",
         .result = kAllDecoded},
        {.why = "two runs in one line",
         .in = "=?utf-8?B?0J/RgNC4?= =?utf-8?B?0LLQtdGC?= and "
               "=?utf-8?Q?=D0=BC?==?utf-8?Q?=D0=B8=D1=80?=.",
         .out = std::string(kPrivet) + " and \xEC\xE8\xF0.",
         .result = kAllDecoded},
        // HTML escaping and decoded line breaks act before the conversion.
        {.why = "< in a word",
         .in = "<=?utf-8?Q?=3C=D0=9F<?=>",
         .out = "<&LT;\xCF<>",
         .result = kAllDecoded,
         .escaped = true},
        {.why = "< in a B word",
         .in = "=?utf-8?B?PNCf?=",
         .out = "&LT;\xCF",
         .result = kAllDecoded,
         .escaped = true},
        {.why = "< inside a sequence",
         .in = "=?utf-8?Q?=D0=3C=9F?=",
         .out = "?&LT;?",
         .result = kAllDecoded,
         .escaped = true},
        {.why = "a decoded line feed inside a sequence",
         .in = "=?utf-8?Q?=D0=0A=9F?=",
         .out = "? ?",
         .result = kAllDecoded},
        // UNKNOWN in a message that declares utf-8.
        {.why = "UNKNOWN declared utf-8",
         .in = "=?UNKNOWN?Q?=D0=9F?=",
         .out = "\xCF",
         .result = kAllDecoded,
         .headers = kUtf8Headers},
        {.why = "UNKNOWN declared utf-8, converted afterwards and counted once",
         .in = "=?unknown?B?0J/RgNC40LLQtdGC?=",
         .out = kPrivet,
         .result = kAllDecoded,
         .byDecoder = false,
         .headers = kUtf8Headers},
        {.why = "UNKNOWN joins a run",
         .in = "=?UNKNOWN?Q?=D0?= =?utf-8?Q?=9F?=",
         .out = "\xCF",
         .result = kAllDecoded,
         .headers = kUtf8Headers},
        {.why = "off: UNKNOWN stays KOI8-R",
         .in = "=?UNKNOWN?Q?=D0=9F?=",
         .out = "\xEF\x9F",
         .result = kAllDecoded,
         .utf8 = false,
         .headers = kUtf8Headers},
        {.why = "UNKNOWN with TranslateHeaders off",
         .in = "=?UNKNOWN?Q?=D0=9F?=",
         .out = "\xD0\x9F",
         .result = kAllDecoded,
         .translateHeaders = false,
         .headers = kUtf8Headers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The row's fields are sorted into the mode, which says who translates and whether "<" is
        // escaped, and the switches, which say which charsets are accepted.
        const Scanned s = ScanText(
            c.in, ModeOf(c.byDecoder, c.escaped),
            {.ignoreCharset = c.ignoreCharset, .translate = c.translateHeaders, .utf8 = c.utf8},
            c.headers);
        EXPECT_EQ(Hex(s.out), Hex(c.out));
        EXPECT_EQ(s.result, c.result);
    }
}

TEST(Utf8Scanner, EverySplitOfATwoWordSubjectComesOutWhole) {
    // Characters of one to four bytes; the split falls at every byte offset.
    const std::string text = "Привет, «мир» — 😀 №1";
    // The expected line has one byte per character, with "?" for the emoji. The final "1" is a
    // literal of its own, because "\xB91" would be read as a single, too long hex escape.
    const std::string whole = std::string(kPrivet) +
                              ", \xAB\xEC\xE8\xF0\xBB \x97 ? \xB9"
                              "1";
    // IgnoreCharSet is off here, so a word whose charset was not recognised would stay undecoded
    // and show up in the comparison.
    constexpr DecoderSwitches kListedAndUtf8{
        .ignoreCharset = false, .translate = true, .utf8 = true};
    // The split runs from 1 to size - 1, so neither word is empty. At split 1 the first word holds
    // D0 and the second begins with 9F; only joining them before the conversion yields CF.
    for (std::size_t split = 1; split < text.size(); ++split) {
        for (const char* encodings : {"BB", "QQ", "BQ", "QB"}) {
            // "  " is how a folded subject reads once unfolded.
            for (const char* gap : {"", " ", "\t", "  "}) {
                if (gap[0] == '\0' && encodings[0] == 'B') {
                    continue;  // a padded B word eats the "=" of a word right after it
                }
                const std::string in = Utf8Word(encodings[0], text.substr(0, split)) + gap +
                                       Utf8Word(encodings[1], text.substr(split));
                // Both ways must handle the run alike: converting within the decoder, and
                // translating the words after they were decoded.
                for (bool byDecoder : {false, true}) {
                    SCOPED_TRACE(testing::Message() << in << " byDecoder " << byDecoder);
                    const Scanned s = ScanText(in, ModeOf(byDecoder, true), kListedAndUtf8);
                    EXPECT_EQ(Hex(s.out), Hex(whole));
                    EXPECT_EQ(s.result, kAllDecoded);
                }
            }
        }
        // One wrong split usually means many more, so the test stops after the first failing
        // offset, with its encodings and gaps reported.
        if (HasFailure()) {
            break;
        }
    }
}

TEST(Utf8Scanner, AnyTextCutIntoAdjacentWordsConvertsAsAWhole) {
    // Valid characters of every length mixed with malformed pieces, cut at random
    // into adjacent words: the result is that of converting the text at once.
    const char* pieces[] = {"a",
                            "\xD0\x9F",
                            "\xE2\x80\x94",
                            "\xF0\x9F\x98\x80",
                            "\x80",
                            "\xBF",
                            "\xD0",
                            "\xE2\x80",
                            "\xF0",
                            "\xC0\xAF",
                            "\xED\xA0\x80",
                            "\xF4\x90",
                            "\xFF",
                            "\xC2\x98",
                            " ",
                            "\xE0\xA0\x80"};
    constexpr DecoderSwitches kAllOn{.ignoreCharset = true, .translate = true, .utf8 = true};
    // The fixed seed, used through plain remainders instead of library distributions, repeats the
    // same texts on each run and platform, so a failing round can be reproduced.
    std::mt19937 random(65001);
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        std::string text;
        // One to twelve pieces, which may combine by chance: D0 followed by 80 forms a valid
        // letter although both are listed as errors.
        for (int i = static_cast<int>(random() % 12) + 1; i > 0; --i) {
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        }
        // The plain "x " before and " y" after the words lie outside the run and must come through
        // unchanged, including the space next to a word.
        std::string in = "x ";
        std::size_t at = 0;
        while (at < text.size()) {
            // There is white space between all neighbouring words, so a padded B word cannot
            // swallow the start of the next one. This gap belongs to the encoding and must vanish
            // from the result.
            if (at > 0) {
                in += (random() & 1) != 0 ? " " : "\t ";
            }
            // Words carry one to five bytes, the last one just what is left, so a four-byte
            // character can be spread over as many as four words.
            const std::size_t n = std::min<std::size_t>(random() % 5 + 1, text.size() - at);
            in += Utf8Word((random() & 1) != 0 ? 'B' : 'Q', text.substr(at, n));
            at += n;
        }
        in += " y";
        const bool byDecoder = (random() & 1) != 0;
        SCOPED_TRACE(testing::Message() << in << " byDecoder " << byDecoder);
        const Scanned s = ScanText(in, ModeOf(byDecoder, false), kAllOn);
        // The converter itself is the reference here: this checks the joining of words, while the
        // Utf8ToCp1251 tests check the conversion.
        EXPECT_EQ(Hex(s.out), Hex("x " + Convert(text) + " y"));
        EXPECT_EQ(s.result, kAllDecoded);
    }
}

using Utf8Subject = SubjectUpdateTest;

TEST_F(Utf8Subject, FoldedUnknownAndPlainSubjectsReachTheBox) {
    constexpr char kDeclaring[] = "From: a\r\nContent-Type: text/plain; charset=utf-8\r\n";
    // The first word ends with D1 and the second consists of 80, the two halves of the letter р.
    // They are joined only if the fold between them does not end the run.
    constexpr char kFolded[] =
        "From: a\r\nSubject: =?UTF-8?B?0J/RgNC40LLQtdGCLCDQvNC40Q==?=\r\n =?UTF-8?B?gA==?=\r\n"
        "To: b\r\n";
    // A plain subject follows the declared charset and the TranslateUtf8 option but not
    // TranslateHeaders, as the row with that option off still expects converted text. The stray D0
    // before "!" becomes "?" when converted and stays as it is when the option is off.
    const struct {
        const char* why;
        bool utf8;
        bool translateHeaders;
        const char* subject;  // null: extracted from the raw headers
        const char* raw;
        std::string text;
    } rows[] = {
        {"a Gmail-style folded subject, split inside a character", true, true, nullptr, kFolded,
         "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 "},
        {"the same, off: the bytes joined, unconverted", false, true, nullptr, kFolded,
         "Привет, мир "},
        {"a plain subject declared utf-8", true, true, "Привет \xD0!", kDeclaring,
         std::string(kPrivet) + " ?!"},
        {"a plain subject, TranslateHeaders off", true, false, "Привет", kDeclaring, kPrivet},
        {"a plain subject, off", false, true, "Привет \xD0!", kDeclaring, "Привет \xD0!"},
        {"an UNKNOWN subject declared utf-8", true, true,
         "=?UNKNOWN?B?0J/RgNC40LLQtdGC?=", kDeclaring, kPrivet},
        // KOI8-R's box drawing, which Windows-1251 lacks, as "?".
        {"an UNKNOWN subject, off: KOI8-R", false, true,
         "=?UNKNOWN?B?0J/RgNC40LLQtdGC?=", kDeclaring, "\xEF?\xFF?\xEF?\xEF?\xEF?\xFF?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // Both options are set for each row, so no row inherits the settings of the one before.
        SetOption(kTranslateUtf8, row.utf8 ? 1 : 0);
        SetOption(kTranslateHeaders, row.translateHeaders ? 1 : 0);
        // Clears what the previous row left in the window; the call count below would otherwise
        // add up over the rows.
        ResetSubjectWindow();
        EXPECT_EQ(Update(row.subject, row.raw), Ok);
        // The text must reach the window in a single call, not first undecoded and then again
        // converted.
        EXPECT_EQ(SubjectWindow().calls, 1);
        EXPECT_EQ(Hex(SubjectWindow().text), Hex(row.text));
    }
}
