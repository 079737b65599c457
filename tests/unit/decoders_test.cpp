// The Q and B decoders and the byte emitter they share.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/charsets.h"
#include "decode/qb.h"

namespace {

// Output buffers are filled with this byte, so a stray write shows up as a changed byte. A write
// of the same value would go unnoticed.
constexpr unsigned char kCanary = 0xA5;
// An overrun of up to this many bytes still lands in memory the buffer owns, where it is reported
// instead of damaging the heap.
constexpr std::size_t kMargin = 16;

// What one decoder call handed back. After a failure the text is empty and the count is 0, because
// the decoder returns its starting positions.
struct Decoded {
    int result;
    std::string out;       // what lies before the returned output position
    std::size_t consumed;  // characters up to the returned input position
};

// Runs a decoder into a canary-filled buffer of the decoder's bound (one byte per
// input character, three with HTML, and the terminator Q may store) plus a margin.
Decoded Decode(WordDecoder decoder, const std::string& in, CharsetIndex charset, int html) {
    // Base64 sets the factor of three: "PDw8" is four characters and decodes to "<<<", which with
    // HTML becomes twelve bytes of "&LT;".
    const std::size_t bound = (html != 0 ? 3 : 1) * in.size() + 1;
    std::vector<unsigned char> buffer(bound + kMargin, kCanary);
    char* out = reinterpret_cast<char*>(buffer.data());
    const char* nextIn = nullptr;
    char* nextOut = nullptr;
    Decoded run;
    // The decoder gets no length, so the NUL that c_str() guarantees is what stops it in a word
    // without a closing "?=".
    run.result = decoder(in.c_str(), out, &nextIn, &nextOut, charset, html);
    // Needs the output position set on failure too; a null left there would not form a valid range
    // with the buffer's start.
    run.out.assign(out, nextOut);
    run.consumed = static_cast<std::size_t>(nextIn - in.c_str());
    EXPECT_LE(run.out.size() + 1, bound);
    // Past the output only Q's terminator may have been stored.
    const std::size_t first = run.result == 0 ? run.out.size() + 1 : bound;
    // For "ab?=" without HTML the bound is 5 and the buffer 21 bytes, so bytes 3 to 20 must be
    // untouched. A failed run may have written output before giving up, so there only the margin
    // is checked.
    for (std::size_t i = first; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], kCanary) << "byte " << i << " past the output changed";
    }
    return run;
}

// One row of a decoder table. The consumed count includes the closing "?=" when there is one:
// "ab?=rest" gives 4.
struct Case {
    const char* why;
    std::string in;
    CharsetIndex charset;
    int html;
    int result;
    std::string out;
    std::size_t consumed;
};

void Check(WordDecoder decoder, const Case& c) {
    SCOPED_TRACE(c.why);
    const Decoded run = Decode(decoder, c.in, c.charset, c.html);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.consumed, c.consumed);
}

// Selects no table, so decoded bytes come out as they are.
constexpr CharsetIndex kNone = -1;
// With this table the decoded bytes F2 D5 come out as D0 F3.
constexpr CharsetIndex kKoi = 1;

}  // namespace

// The emitter works in place: it reads the byte stored at the output position, replaces it with
// one or four bytes, and returns the position after them.
TEST(EmitDecodedByte, EscapesLessThanAndNeutralisesLineBreaks) {
    struct Row {
        unsigned char byte;
        int html;
        std::string written;
    };
    const Row rows[] = {
        {'<', 1, "&LT;"},
        {'<', 0, "<"},
        {'>', 1, ">"},
        {'&', 1, "&"},
        {'a', 1, "a"},
        {0xE9, 1, "\xE9"},
        // A decoded NUL, CR or LF would cut the header line or start a new one.
        {'\0', 0, " "},
        {'\r', 1, " "},
        {'\n', 0, " "},
        {'\t', 0, "\t"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "byte " << int{r.byte} << " html " << r.html);
        unsigned char buffer[8];
        std::memset(buffer, kCanary, sizeof buffer);
        // Has to follow the fill, which would otherwise overwrite the input byte.
        buffer[0] = r.byte;
        char* out = reinterpret_cast<char*>(buffer);
        char* next = EmitDecodedByte(out, r.html);
        EXPECT_EQ(std::string(out, next), r.written);
        // The byte right behind the output must survive, so the emitter may not add a terminator.
        EXPECT_EQ(buffer[r.written.size()], kCanary);
    }
}

// Of two adjacent equals signs the first is dropped and the second is read afresh: "a==F2x?="
// gives a, F2, x, while "a==?=" keeps one sign. A word cut off by the end of the text still
// succeeds.
TEST(DecodeQ, Cases) {
    const Case cases[] = {
        {"hex pairs through the table", "=F2=D5?=", kKoi, 0, 0, "\xD0\xF3", 8},
        {"hex pairs without a table", "=F2=D5?=", kNone, 0, 0, "\xF2\xD5", 8},
        {"lower-case hex", "=f2=d5?=", kNone, 0, 0, "\xF2\xD5", 8},
        {"decoded < escaped", "a=3Cb?=", kNone, 1, 0, "a&LT;b", 7},
        {"decoded < without HTML", "a=3Cb?=", kNone, 0, 0, "a<b", 7},
        {"literal < never escaped", "a<b?=", kNone, 1, 0, "a<b", 5},
        {"literal byte not translated", "\xC1=C1?=", kKoi, 0, 0, "\xC1\xE0", 6},
        {"underscore is a space", "a_b?=", kNone, 0, 0, "a b", 5},
        {"soft line break", "ab=\r\ncd?=", kNone, 0, 0, "abcd", 9},
        {"stops after ?=", "ab?=rest", kNone, 0, 0, "ab", 4},
        {"lone ? is literal", "a?b?=", kNone, 0, 0, "a?b", 5},
        {"cut off by the end of the text", "ab=F2", kNone, 0, 0, "ab\xF2", 5},
        // An equals sign that starts nothing is copied.
        {"= before a non-hex", "=G1?=", kNone, 0, 0, "=G1", 5},
        {"= with one hex digit at the end", "a=4", kNone, 0, 0, "a=4", 3},
        {"= at the end", "a=", kNone, 0, 0, "a=", 2},
        {"== then a hex pair", "a==F2x?=", kNone, 0, 0, "a\xF2x", 8},
        {"== before ?=", "a==?=", kNone, 0, 0, "a=", 5},
        // Decoded line breaks and NULs become spaces.
        {"decoded NUL", "=00x?=", kNone, 0, 0, " x", 6},
        {"decoded CR LF", "x=0D=0ABcc:_a@b?=", kKoi, 1, 0, "x  Bcc: a@b", 17},
        // Failures: the starting positions come back.
        {"bare CR", "ab\rcd?=", kNone, 0, -1, "", 0},
        {"bare LF", "ab\ncd?=", kNone, 0, -1, "", 0},
        {"TAB", "a\tb?=", kNone, 0, -1, "", 0},
        {"DEL", "a\x7Fz?=", kNone, 0, -1, "", 0},
        {"= CR without LF", "a=\rb?=", kNone, 0, -1, "", 0},
        {"after escaped output", "=3C=3C\r?=", kNone, 1, -1, "", 0},
    };
    for (const Case& c : cases) {
        Check(DecodeQ, c);
    }
}

TEST(DecodeQ, TerminatesTextCutOffByTheEnd) {
    char out[8];
    // With no zero byte in the buffer beforehand, a NUL found at the end can only come from the
    // decoder.
    std::memset(out, 'x', sizeof out);
    const char* in = "ab";
    const char* nextIn = nullptr;
    char* nextOut = nullptr;
    ASSERT_EQ(DecodeQ(in, out, &nextIn, &nextOut, kNone, 0), 0);
    EXPECT_EQ(nextIn, in + 2);
    EXPECT_EQ(nextOut, out + 2);
    EXPECT_EQ(*nextOut, '\0');
}

TEST(DecodeB, Cases) {
    const Case cases[] = {
        {"one group", "8sXT?=", kNone, 0, 0, "\xF2\xC5\xD3", 6},
        {"through the table", "8sXT?=", kKoi, 0, 0, "\xD0\xE5\xF1", 6},
        {"padded", "8sXT1A==?=", kNone, 0, 0, "\xF2\xC5\xD3\xD4", 10},
        {"two sextets give one byte", "QQ?=", kNone, 0, 0, "A", 4},
        {"one sextet gives nothing", "Q?=", kNone, 0, 0, "", 3},
        {"three sextets give two bytes", "QUI?=", kNone, 0, 0, "AB", 5},
        {"space skipped", "8s XT?=", kNone, 0, 0, "\xF2\xC5\xD3", 7},
        {"invalid character skipped", "8s!XT?=", kNone, 0, 0, "\xF2\xC5\xD3", 7},
        {"high byte skipped", "8s\xE9XT?=", kNone, 0, 0, "\xF2\xC5\xD3", 7},
        {"escaped", "PDw8?=", kNone, 1, 0, "&LT;&LT;&LT;", 6},
        {"not escaped without HTML", "PDw8?=", kNone, 0, 0, "<<<", 6},
        {"decoded NUL CR LF", "AA0K?=", kNone, 0, 0, "   ", 6},
        // Where the word ends.
        {"unpadded word right before another", "8sXT?==?koi8-r?B?8sXT?=", kNone, 0, 0,
         "\xF2\xC5\xD3", 6},
        {"padded word right before another", "QQ==?==?koi8-r?B?QQ==?=", kNone, 0, 0, "A", 6},
        {"= inside the text ends the word", "8sXT=QQ?=", kNone, 0, 0, "\xF2\xC5\xD3", 5},
        {"? inside the text ends the word", "8s?XT?=", kNone, 0, 0, "\xF2", 3},
        {"? then ?= skips the closing",
         "8sXT?"
         "?=x",
         kNone, 0, 0, "\xF2\xC5\xD3", 7},
        {"no closing: runs to the end", "8sXT8s\n", kNone, 0, 0, "\xF2\xC5\xD3\xF2", 7},
        {"empty text", "", kNone, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        Check(DecodeB, c);
    }
}

TEST(Base64Classes, EveryByteHasItsClass) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // An int, because an unsigned char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::size_t value = alphabet.find(static_cast<char>(b));
        std::uint16_t expected = kB64Invalid;
        if (b != 0 && value != std::string::npos) {
            // The position in the alphabet is the sextet's value, from 0 for "A" to 63 for "/".
            expected = static_cast<std::uint16_t>(value);
        } else if (b == '\t' || b == '\n' || b == '\r' || b == ' ') {
            expected = kB64Whitespace;
        } else if (b == '=') {
            expected = kB64Padding;
        } else if (b == 0 || b == '?') {
            // NUL and "?" share a class, so the end of the text and the start of "?=" look alike
            // to a reader of the table.
            expected = kB64End;
        }
        EXPECT_EQ(Base64Classes[b], expected);
    }
}

// Pins the order as well as the pairing of letter and decoder, so swapping the two entries fails.
TEST(EncodingTable, QThenB) {
    EXPECT_EQ(EncodingTable[0].letter, 'Q');
    EXPECT_EQ(EncodingTable[0].decode, &DecodeQ);
    EXPECT_EQ(EncodingTable[1].letter, 'B');
    EXPECT_EQ(EncodingTable[1].decode, &DecodeB);
}

// No output is predicted here; the bound and canary checks inside Decode do most of the work.
TEST(Decoders, StayWithinTheirBoundOnArbitraryText) {
    // Pieces that stress the look-aheads and the expansion.
    const char* pieces[] = {"=",  "?",  "=3C", "=3",   "PDw8", "_",    "\r\n", "\r", "\t", " ",
                            "=0", "==", "?=",  "8sXT", "a",    "\xE9", "=\r",  "QQ", "<",  "\x01"};
    // The fixed seed gives the same inputs on every run, so a reported round number can be
    // reproduced.
    std::mt19937 random(2047);
    for (int round = 0; round < 3000; ++round) {
        std::string in;
        // Zero to eleven pieces, so empty input is covered too.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            in += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        }
        const int html = static_cast<int>(random() % 2);
        SCOPED_TRACE(testing::Message() << "round " << round << " html " << html);
        for (WordDecoder decoder : {DecodeQ, DecodeB}) {
            const Decoded run = Decode(decoder, in, kKoi, html);
            EXPECT_LE(run.consumed, in.size());
            if (run.result != 0) {
                EXPECT_EQ(run.consumed, 0U);
                EXPECT_TRUE(run.out.empty());
            }
        }
        // Also sees failures raised inside Decode, and stops after the first bad round to keep the
        // log short.
        if (HasFailure()) {
            break;
        }
    }
}
