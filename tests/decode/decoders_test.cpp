// The Q and B decoders and the byte emitter they share.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/charsets.h"
#include "decode/cpu_paths.h"
#include "decode/word_decoders.h"
#include "tests/support/code_paths.h"

namespace {

constexpr unsigned char kCanary = 0xA5;
constexpr std::size_t kMargin = 16;

struct Decoded {
    bool decoded;
    std::string out;       // what lies before the returned output position
    std::size_t consumed;  // characters up to the returned input position
    bool lessThan;         // a decoded '<' was flagged
    bool atLiteral;        // stopped before a literal '<'
};

// Runs a decoder into a canary-filled buffer of the decoder's bound (one byte per
// input character, and the terminator Q may store) plus a margin; with `textEnd`, the
// text's end is given (B's vector steps may run).
Decoded Decode(WordDecoder decoder, const std::string& in, const unsigned char* table,
               bool textEnd = true) {
    const std::size_t bound = in.size() + 1;
    std::vector<unsigned char> buffer(bound + kMargin, kCanary);
    char* out = reinterpret_cast<char*>(buffer.data());
    WordEnd end{nullptr, nullptr, false, false, textEnd ? in.c_str() + in.size() : nullptr};
    Decoded run{};
    run.decoded = decoder(in.c_str(), out, table, &end);
    run.out.assign(out, end.out);
    run.consumed = static_cast<std::size_t>(end.in - in.c_str());
    run.lessThan = end.decodedLessThan;
    run.atLiteral = end.atLiteralLessThan;
    EXPECT_LE(run.out.size() + 1, bound);
    // Past the output only Q's terminator, or B's vector steps' scratch, may have been
    // stored.
    const bool scratch = decoder == DecodeB && textEnd && cpu_paths::Uses(cpu_paths::kSsse3);
    const std::size_t first = run.decoded && !scratch ? run.out.size() + 1 : bound;
    for (std::size_t i = first; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], kCanary) << "byte " << i << " past the output changed";
    }
    return run;
}

struct Case {
    const char* why;
    std::string in;
    const unsigned char* table;
    bool lessThan;  // a decoded '<' is flagged for the writer's escape
    bool decoded;
    std::string out;
    std::size_t consumed;
    bool atLiteral = false;  // the decoder stops before a literal '<'
};

// Each case on every code path.
void Check(WordDecoder decoder, const Case& c) {
    SCOPED_TRACE(c.why);
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        SCOPED_TRACE(cpu_paths::NameOf(path));
        const Decoded run = Decode(decoder, c.in, c.table);
        EXPECT_EQ(run.decoded, c.decoded);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.consumed, c.consumed);
        if (run.decoded) {
            EXPECT_EQ(run.lessThan, c.lessThan);
            EXPECT_EQ(run.atLiteral, c.atLiteral);
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

constexpr const unsigned char* kNone = nullptr;
const unsigned char* const kKoi = KoiTable;

}  // namespace

TEST(EmitDecodedByte, NeutralisesLineBreaks) {
    struct Row {
        unsigned char byte;
        std::string written;
    };
    const Row rows[] = {
        {'<', "<"},  // escaping is the writer's
        {'a', "a"},
        {0xE9, "\xE9"},
        // A decoded NUL, CR or LF would cut the header line or start a new one.
        {'\0', " "},
        {'\r', " "},
        {'\n', " "},
        {'\t', "\t"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "byte " << int{r.byte});
        unsigned char buffer[8];
        std::memset(buffer, kCanary, sizeof buffer);
        buffer[0] = r.byte;
        char* out = reinterpret_cast<char*>(buffer);
        char* next = EmitDecodedByte(out);
        EXPECT_EQ(std::string(out, next), r.written);
        EXPECT_EQ(buffer[r.written.size()], kCanary);
    }
}

TEST(DecodeQ, Cases) {
    const Case cases[] = {
        {"hex pairs through the table", "=F2=D5?=", kKoi, false, true, "\xD0\xF3", 8},
        {"hex pairs without a table", "=F2=D5?=", kNone, false, true, "\xF2\xD5", 8},
        {"lower-case hex", "=f2=d5?=", kNone, false, true, "\xF2\xD5", 8},
        {"decoded < flagged", "a=3Cb?=", kNone, true, true, "a<b", 7},
        {"literal <: stops before it", "a<b?=", kNone, false, true, "a", 1, true},
        {"literal < after a decoded one", "=3C<b?=", kNone, true, true, "<", 3, true},
        {"literal byte not translated", "\xC1=C1?=", kKoi, false, true, "\xC1\xE0", 6},
        {"underscore is a space", "a_b?=", kNone, false, true, "a b", 5},
        {"soft line break", "ab=\r\ncd?=", kNone, false, true, "abcd", 9},
        {"stops after ?=", "ab?=rest", kNone, false, true, "ab", 4},
        {"lone ? is literal", "a?b?=", kNone, false, true, "a?b", 5},
        {"cut off by the end of the text", "ab=F2", kNone, false, true, "ab\xF2", 5},
        // An equals sign that starts nothing is copied.
        {"= before a non-hex", "=G1?=", kNone, false, true, "=G1", 5},
        {"= with one hex digit at the end", "a=4", kNone, false, true, "a=4", 3},
        {"= at the end", "a=", kNone, false, true, "a=", 2},
        {"== then a hex pair", "a==F2x?=", kNone, false, true, "a\xF2x", 8},
        {"== before ?=", "a==?=", kNone, false, true, "a=", 5},
        // Decoded line breaks and NULs become spaces.
        {"decoded NUL", "=00x?=", kNone, false, true, " x", 6},
        {"decoded CR LF", "x=0D=0ABcc:_a@b?=", kKoi, false, true, "x  Bcc: a@b", 17},
        // Failures: the starting positions come back.
        {"bare CR", "ab\rcd?=", kNone, false, false, "", 0},
        {"bare LF", "ab\ncd?=", kNone, false, false, "", 0},
        {"TAB", "a\tb?=", kNone, false, false, "", 0},
        {"DEL", "a\x7Fz?=", kNone, false, false, "", 0},
        {"= CR without LF", "a=\rb?=", kNone, false, false, "", 0},
        {"after decoded output", "=3C=3C\r?=", kNone, true, false, "", 0},
    };
    for (const Case& c : cases) {
        Check(DecodeQ, c);
    }
}

TEST(DecodeQ, TerminatesTextCutOffByTheEnd) {
    char out[8];
    std::memset(out, 'x', sizeof out);
    const char* in = "ab";
    WordEnd end{nullptr, nullptr, false, false, nullptr};
    ASSERT_TRUE(DecodeQ(in, out, kNone, &end));
    EXPECT_EQ(end.in, in + 2);
    EXPECT_EQ(end.out, out + 2);
    EXPECT_EQ(*end.out, '\0');
}

TEST(DecodeB, Cases) {
    const Case cases[] = {
        {"one group", "8sXT?=", kNone, false, true, "\xF2\xC5\xD3", 6},
        {"through the table", "8sXT?=", kKoi, false, true, "\xD0\xE5\xF1", 6},
        {"padded", "8sXT1A==?=", kNone, false, true, "\xF2\xC5\xD3\xD4", 10},
        {"two sextets give one byte", "QQ?=", kNone, false, true, "A", 4},
        {"one sextet gives nothing", "Q?=", kNone, false, true, "", 3},
        {"three sextets give two bytes", "QUI?=", kNone, false, true, "AB", 5},
        {"space skipped", "8s XT?=", kNone, false, true, "\xF2\xC5\xD3", 7},
        {"invalid character skipped", "8s!XT?=", kNone, false, true, "\xF2\xC5\xD3", 7},
        {"high byte skipped", "8s\xE9XT?=", kNone, false, true, "\xF2\xC5\xD3", 7},
        {"decoded < flagged", "PDw8?=", kNone, true, true, "<<<", 6},
        {"decoded NUL CR LF", "AA0K?=", kNone, false, true, "   ", 6},
        // Where the word ends.
        {"unpadded word right before another", "8sXT?==?koi8-r?B?8sXT?=", kNone, false, true,
         "\xF2\xC5\xD3", 6},
        {"padded word right before another", "QQ==?==?koi8-r?B?QQ==?=", kNone, false, true, "A", 6},
        {"= inside the text ends the word", "8sXT=QQ?=", kNone, false, true, "\xF2\xC5\xD3", 5},
        {"? inside the text ends the word", "8s?XT?=", kNone, false, true, "\xF2", 3},
        {"? then ?= skips the closing",
         "8sXT?"
         "?=x",
         kNone, false, true, "\xF2\xC5\xD3", 7},
        {"no closing: runs to the end", "8sXT8s\n", kNone, false, true, "\xF2\xC5\xD3\xF2", 7},
        {"empty text", "", kNone, false, true, "", 0},
        // Sixteen characters and more: the vector steps, then the last groups one by one.
        {"sixteen characters and a group", "8sXT8sXT8sXT8sXTQUJD?=", kKoi, false, true,
         "\xD0\xE5\xF1\xD0\xE5\xF1\xD0\xE5\xF1\xD0\xE5\xF1"
         "ABC",
         22},
        {"decoded < and line breaks in a vector step", "PDw8AA0KQUJDPEFC?=", kNone, true, true,
         "<<<   ABC<AB", 18},
        {"an invalid character among sixteen", "8sXT8sXT8s!XT8sXT?=", kNone, false, true,
         "\xF2\xC5\xD3\xF2\xC5\xD3\xF2\xC5\xD3\xF2\xC5\xD3", 19},
        {"padding after sixteen", "8sXT8sXT8sXT8sXTQQ==?=", kNone, false, true,
         "\xF2\xC5\xD3\xF2\xC5\xD3\xF2\xC5\xD3\xF2\xC5\xD3"
         "A",
         22},
    };
    for (const Case& c : cases) {
        Check(DecodeB, c);
    }
}

// Random Base64 text, mostly of the alphabet and long enough for several vector steps,
// with now and then a byte that stops or breaks a run: every path decodes it as the
// scalar code does, with the text's end given or not.
TEST(DecodeB, EveryPathDecodesAsTheScalarCode) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const char kOthers[] = {' ', '\t', '\r', '\n', '=', '?', '!', '\x80', '\xFF', '-', '@'};
    // Bytes that decode to a NUL, CR, LF or '<' sit in every vector step now and then.
    static const char* const kSpecialGroups[] = {"AAAA", "DQoN", "PDw8", "PAAK"};
    std::mt19937 random(64);
    for (int round = 0; round < 4000 && !HasFailure(); ++round) {
        std::string in;
        const std::size_t length = random() % 100;
        while (in.size() < length) {
            const unsigned pick = random() % 64;
            if (pick == 0) {
                in += kOthers[random() % sizeof kOthers];
            } else if (pick == 1) {
                in += kSpecialGroups[random() % 4];
            } else {
                in += kAlphabet[random() % 64];
            }
        }
        if (random() % 2 == 0) {
            in += "?=";
        }
        SCOPED_TRACE(testing::PrintToString(in));
        for (const unsigned char* table : {kNone, kKoi}) {
            cpu_paths::Use(cpu_paths::kScalar);
            const Decoded reference = Decode(DecodeB, in, table, false);
            for (const cpu_paths::Path path : PathsToRun()) {
                cpu_paths::Use(path);
                SCOPED_TRACE(cpu_paths::NameOf(path));
                for (const bool textEnd : {false, true}) {
                    const Decoded run = Decode(DecodeB, in, table, textEnd);
                    EXPECT_EQ(run.out, reference.out);
                    EXPECT_EQ(run.consumed, reference.consumed);
                    EXPECT_EQ(run.lessThan, reference.lessThan);
                }
            }
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

TEST(Base64Classes, EveryByteHasItsClass) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::size_t value = alphabet.find(static_cast<char>(b));
        std::uint16_t expected = kB64Invalid;
        if (b != 0 && value != std::string::npos) {
            expected = static_cast<std::uint16_t>(value);
        } else if (b == '\t' || b == '\n' || b == '\r' || b == ' ') {
            expected = kB64Whitespace;
        } else if (b == '=') {
            expected = kB64Padding;
        } else if (b == 0 || b == '?') {
            expected = kB64End;
        }
        EXPECT_EQ(Base64Classes[b], expected);
    }
}

TEST(EncodingTable, QThenB) {
    EXPECT_EQ(EncodingTable[0].letter, 'Q');
    EXPECT_EQ(EncodingTable[0].decode, &DecodeQ);
    EXPECT_EQ(EncodingTable[1].letter, 'B');
    EXPECT_EQ(EncodingTable[1].decode, &DecodeB);
}

TEST(Decoders, StayWithinTheirBoundOnArbitraryText) {
    // Pieces that stress the look-aheads and the expansion.
    const char* pieces[] = {"=",  "?",  "=3C", "=3",   "PDw8", "_",    "\r\n", "\r", "\t", " ",
                            "=0", "==", "?=",  "8sXT", "a",    "\xE9", "=\r",  "QQ", "<",  "\x01"};
    std::mt19937 random(2047);
    for (int round = 0; round < 3000; ++round) {
        std::string in;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            in += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (WordDecoder decoder : {DecodeQ, DecodeB}) {
            const Decoded run = Decode(decoder, in, kKoi);
            EXPECT_LE(run.consumed, in.size());
            if (!run.decoded) {
                EXPECT_EQ(run.consumed, 0U);
                EXPECT_TRUE(run.out.empty());
            }
        }
        if (HasFailure()) {
            break;
        }
    }
}
