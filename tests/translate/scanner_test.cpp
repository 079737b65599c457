// The encoded-word scanner: one piece of header text in, its decoded copy out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/charsets.h"
#include "decode/scanner.h"
#include "tests/support/scan_helpers.h"

namespace {

// One row of the table below. The defaults describe the usual run, so a row names only what
// differs from it. The rows use designated initializers, which C++ wants in the order of
// declaration: moving a field here breaks the rows that name it.
struct Case {
    const char* why;
    std::string in;
    std::string out;
    // Counts words, not the text round them: a row with plain text between two decoded words is
    // still kAllDecoded. One word decoded and another copied through gives kPartlyDecoded, words
    // present but none decoded kNothingDecodable, and no word at all kNothingEncoded.
    DecodeResult result;
    // The two ways differ for 8-bit bytes standing literally in a Q word. For the text \xC1=C1 in
    // KOI8-R the decoder translates only the encoded byte and gives \xC1\xE0, while translating
    // the finished word gives \xE0\xE0.
    bool byDecoder = true;  // else each word translated afterwards
    // A "<" that stands literally in the input stays, inside a Q word too: "<=?koi8-r?B?PA==?=>"
    // becomes "<&LT;>", with only the Base64 one replaced.
    bool escaped = false;   // decoded < written &LT; as the header pass does
    // When true, a word in an unlisted charset is decoded and its bytes are left untranslated.
    // When false, the word is copied through whole. An empty charset name counts as unlisted.
    bool ignoreCharset = true;
    // When false, words are still decoded but keep the bytes of their own charset: 8tXT gives F2
    // D5 D3 and the result is still kAllDecoded.
    bool translateHeaders = true;
    // Header text in which a word labelled UNKNOWN finds its charset. With null such a word is
    // read as KOI8-R.
    const char* headers = nullptr;
};

// The byte E0 tells the two readings of UNKNOWN apart: in cp866 it is the letter that Windows-1251
// has at F0, in KOI8-R the one it has at DE.
const char kCp866Headers[] = "From: a\r\nContent-Type: text/plain; charset=cp866\r\n";
const char kRussian1251[] = "\xD0\xF3\xF1\xF1\xEA\xE8\xE9";  // "Русский"

}  // namespace

TEST(Scanner, Cases) {
    // Many rows use the same three letters: Base64 8tXT, or =F2=D5=D3 in Q, is F2 D5 D3 in KOI8-R
    // and comes out as D0 F3 F1 in Windows-1251. A row expecting F2 D5 D3 is one where no
    // translation may happen.
    const Case cases[] = {
        // Plain text.
        {.why = "no word",
         .in = "Hello world\n",
         .out = "Hello world\n",
         .result = kNothingEncoded},
        {.why = "equals signs only", .in = "a=b ==", .out = "a=b ==", .result = kNothingEncoded},
        // Decoded words.
        {.why = "B word",
         .in = "=?koi8-r?B?8tXT08vJyg==?=",
         .out = kRussian1251,
         .result = kAllDecoded},
        {.why = "names ignore case",
         .in = "Subject: =?KOI8-R?q?=F2=D5=D3?= ok",
         .out = "Subject: \xD0\xF3\xF1 ok",
         .result = kAllDecoded},
        {.why = "Q word cut off by the end",
         .in = "=?koi8-r?Q?=F2",
         .out = "\xD0",
         .result = kAllDecoded},
        {.why = "? inside B text: the rest is plain text",
         .in = "=?koi8-r?B?8s?XT?=",
         .out = "\xD0XT?=",
         .result = kAllDecoded},
        // Undecodable words are copied through.
        {.why = "unknown encoding",
         .in = "=?koi8-r?X?abc?=",
         .out = "=?koi8-r?X?abc?=",
         .result = kNothingDecodable},
        {.why = "two-letter encoding",
         .in = "=?koi8-r?QQ?a?=",
         .out = "=?koi8-r?QQ?a?=",
         .result = kNothingDecodable},
        {.why = "name cut off", .in = "=?koi8-r", .out = "=?koi8-r", .result = kNothingDecodable},
        {.why = "no second ?", .in = "x=?y", .out = "x=?y", .result = kNothingDecodable},
        {.why = "control character in the name",
         .in = "=?koi\t8-r?Q?a?=",
         .out = "=?koi\t8-r?Q?a?=",
         .result = kNothingDecodable},
        {.why = "bare CR: copied up to it, scanning goes on",
         .in = "=?koi8-r?Q?a\r=?koi8-r?Q?=F2?=",
         .out = "=?koi8-r?Q?a\r\xD0",
         .result = kPartlyDecoded},
        {.why = "TAB in Q text: copied up to ?=",
         .in = "=?koi8-r?Q?a\tb?= x =?koi8-r?Q?=F2?=",
         .out = "=?koi8-r?Q?a\tb?= x \xD0",
         .result = kPartlyDecoded},
        // Charsets.
        {.why = "unlisted charset decoded untranslated",
         .in = "=?iso-8859-1?Q?caf=E9?=",
         .out = "caf\xE9",
         .result = kAllDecoded},
        {.why = "unlisted charset: refused translation afterwards counts",
         .in = "=?iso-8859-1?Q?caf=E9?=",
         .out = "caf\xE9",
         .result = kPartlyDecoded,
         .byDecoder = false},
        {.why = "unlisted charset refused",
         .in = "=?iso-8859-1?Q?caf=E9?=",
         .out = "=?iso-8859-1?Q?caf=E9?=",
         .result = kNothingDecodable,
         .ignoreCharset = false},
        {.why = "empty name accepted as unlisted",
         .in = "=??Q?a?=",
         .out = "a",
         .result = kAllDecoded},
        {.why = "empty name refused",
         .in = "=??Q?a?=",
         .out = "=??Q?a?=",
         .result = kNothingDecodable,
         .ignoreCharset = false},
        {.why = "KOI8-U's Ukrainian letters",
         .in = "=?koi8-u?B?t6cgrcHOz8sgpiC018E=?=",
         .out = "\xAF\xBF \xB4\xE0\xED\xEE\xEA \xB3 \xAA\xE2\xE0",  // "Її ґанок і Єва"
         .result = kAllDecoded},
        {.why = "no translation when switched off",
         .in = "=?koi8-r?B?8tXT?=",
         .out = "\xF2\xD5\xD3",
         .result = kAllDecoded,
         .translateHeaders = false},
        {.why = "no translation afterwards when switched off",
         .in = "=?koi8-r?B?8tXT?=",
         .out = "\xF2\xD5\xD3",
         .result = kAllDecoded,
         .byDecoder = false,
         .translateHeaders = false},
        {.why = "decoder translates only decoded bytes",
         .in = "=?koi8-r?Q?\xC1=C1?=",
         .out = "\xC1\xE0",
         .result = kAllDecoded},
        {.why = "translation afterwards covers literal bytes",
         .in = "=?koi8-r?Q?\xC1=C1?=",
         .out = "\xE0\xE0",
         .result = kAllDecoded,
         .byDecoder = false},
        {.why = "windows-1251 stays",
         .in = "=?windows-1251?Q?=C0?=",
         .out = "\xC0",
         .result = kAllDecoded,
         .byDecoder = false},
        {.why = "UNKNOWN takes the declared charset",
         .in = "=?UNKNOWN?Q?=E0?=",
         .out = "\xF0",
         .result = kAllDecoded,
         .headers = kCp866Headers},
        {.why = "UNKNOWN takes the declared charset afterwards",
         .in = "=?unknown?Q?=E0?=",
         .out = "\xF0",
         .result = kAllDecoded,
         .byDecoder = false,
         .headers = kCp866Headers},
        {.why = "UNKNOWN without headers is KOI8-R",
         .in = "=?UNKNOWN?Q?=E0?=",
         .out = "\xDE",
         .result = kAllDecoded},
        // HTML escaping.
        {.why = "only decoded < escaped",
         .in = "<=?koi8-r?B?PA==?=>",
         .out = "<&LT;>",
         .result = kAllDecoded,
         .escaped = true},
        {.why = "no escaping without HTML",
         .in = "<=?koi8-r?B?PA==?=>",
         .out = "<<>",
         .result = kAllDecoded},
        {.why = "a Q word's literal < stays beside decoded ones",
         .in = "=?koi8-r?Q?=3C<a=3C<?= x",
         .out = "&LT;<a&LT;< x",
         .result = kAllDecoded,
         .escaped = true},
        {.why = "a literal < in a Q word translated afterwards",
         .in = "=?koi8-r?Q?<=F2<?=",
         .out = "<\xD0<",
         .result = kAllDecoded,
         .byDecoder = false,
         .escaped = true},
        {.why = "a Q word that fails after its literal <: copied as it stands",
         .in = "=?koi8-r?Q?=3C<\tb?= =?koi8-r?Q?=F2?=",
         .out = "=?koi8-r?Q?=3C<\tb?= \xD0",
         .result = kPartlyDecoded,
         .escaped = true},
        // Decoded line breaks would split the header line.
        {.why = "CR LF in Q",
         .in = "=?koi8-r?Q?x=0D=0ABcc:_a@b?=",
         .out = "x  Bcc: a@b",
         .result = kAllDecoded,
         .escaped = true},
        {.why = "CR LF in Q, translated afterwards",
         .in = "=?koi8-r?Q?x=0D=0ABcc:_a@b?=",
         .out = "x  Bcc: a@b",
         .result = kAllDecoded,
         .byDecoder = false},
        {.why = "NUL CR LF in B", .in = "=?koi8-r?B?AA0K?=", .out = "   ", .result = kAllDecoded},
        {.why = "NUL in Q keeps the rest",
         .in = "=?koi8-r?Q?=00?=tail",
         .out = " tail",
         .result = kAllDecoded},
        // Adjacent words.
        {.why = "unpadded B word right before another",
         .in = "=?koi8-r?B?8tXT?==?koi8-r?B?8tXT?=",
         .out = "\xD0\xF3\xF1\xD0\xF3\xF1",
         .result = kAllDecoded},
        {.why = "padded B word right before another",
         .in = "=?koi8-r?B?8tU=?==?koi8-r?B?8tU=?=",
         .out = "\xD0\xF3\xD0\xF3",
         .result = kAllDecoded},
        {.why = "a word split in two (RFC 2047, 6.2)",
         .in = "=?koi8-r?B?6fr35f3l7g==?= =?koi8-r?B?6eU=?=",
         .out = "\xC8\xC7\xC2\xC5\xD9\xC5\xCD\xC8\xC5",
         .result = kAllDecoded},
        {.why = "split inside a word, translated afterwards",
         .in = "=?koi8-r?B?19PFINY=?=  =?koi8-r?B?xQ==?=",
         .out = "\xE2\xF1\xE5 \xE6\xE5",
         .result = kAllDecoded,
         .byDecoder = false},
        {.why = "spaces and TABs between words",
         .in = "=?koi8-r?Q?a?= \t =?koi8-r?Q?b?=\t=?koi8-r?Q?c?=",
         .out = "abc",
         .result = kAllDecoded},
        {.why = "whitespace next to plain text stays",
         .in = "x =?koi8-r?Q?a?= y =?koi8-r?Q?b?= ",
         .out = "x a y b ",
         .result = kAllDecoded},
        {.why = "whitespace before a copied word stays",
         .in = "=?koi8-r?Q?a?= =?koi8-r?X?b?= =?koi8-r?Q?c?=",
         .out = "a =?koi8-r?X?b?= c",
         .result = kPartlyDecoded},
        {.why = "whitespace stays before a word the decoder gives up on",
         .in = "=?koi8-r?Q?a?=  =?koi8-r?Q?=3C=3C\t?=",
         .out = "a  =?koi8-r?Q?=3C=3C\t?=",
         .result = kPartlyDecoded,
         .escaped = true},
        {.why = "a line break is not whitespace between words",
         .in = "=?koi8-r?Q?a?=\r\n =?koi8-r?Q?b?=",
         .out = "a\r\n b",
         .result = kAllDecoded},
        // Anything but blanks keeps two words apart, an equals sign or a question mark too.
        {.why = "a lone = between words",
         .in = "=?koi8-r?Q?a?= = =?koi8-r?Q?b?=",
         .out = "a = b",
         .result = kAllDecoded},
        {.why = "= right after a word",
         .in = "=?koi8-r?Q?a?==  =?koi8-r?Q?b?=",
         .out = "a=  b",
         .result = kAllDecoded},
        {.why = "x=y between words",
         .in = "=?koi8-r?Q?a?=x=y=?koi8-r?Q?b?=",
         .out = "ax=yb",
         .result = kAllDecoded},
        {.why = "a ? between words",
         .in = "=?koi8-r?Q?a?= ? =?koi8-r?Q?b?=",
         .out = "a ? b",
         .result = kAllDecoded},
        {.why = "?= between words",
         .in = "=?koi8-r?Q?a?= ?= =?koi8-r?Q?b?=",
         .out = "a ?= b",
         .result = kAllDecoded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // UTF-8 handling is off for the whole table, so a row added for it needs a field of its
        // own.
        const Scanned s = ScanText(
            c.in, ModeOf(c.byDecoder, c.escaped),
            {.ignoreCharset = c.ignoreCharset, .translate = c.translateHeaders, .utf8 = false},
            c.headers);
        EXPECT_EQ(s.out, c.out);
        // The text alone does not settle a row: the iso-8859-1 word gives the same "caf\xE9" both
        // ways, but is kAllDecoded when the decoder translates and kPartlyDecoded when the
        // translation comes afterwards.
        EXPECT_EQ(s.result, c.result);
    }
}

// Checks the longest output that escaping makes of Base64 and of Q text. Base64 is the worse: four
// characters become twelve, where a Q triple's three become four. A buffer sized by the Q ratio
// would be too small for B words.
TEST(Scanner, WorstCaseExpansionFitsTheDocumentedSize) {
    // Every Base64 group "PDw8" is "<<<", each escaped to four bytes; each Q
    // triple "=3C" is one "&LT;".
    for (int groups : {1, 2, 50}) {
        SCOPED_TRACE(groups);
        // The charset name is empty and the closing "?=" is left out, so the frame costs only five
        // characters and nearly all the input expands. At 50 groups 205 characters become 600.
        std::string b = "=??B?";
        std::string q = "=??Q?";
        std::string escaped;
        for (int i = 0; i < groups; ++i) {
            b += "PDw8";
            q += "=3C";
            // Three escapes for each group, as Base64 gives. The Q word makes only one of each
            // triple, so its expected text is a prefix of this string.
            escaped += "&LT;&LT;&LT;";
        }
        const Scanned sb = ScanText(b, kHeaderLineMode);
        EXPECT_EQ(sb.out, escaped);
        EXPECT_EQ(sb.result, kAllDecoded);
        const Scanned sq = ScanText(q, kHeaderLineMode);
        // One four-byte escape for each triple: with 2 groups the B word gives 24 bytes and the Q
        // word the first 8 of them.
        EXPECT_EQ(sq.out, escaped.substr(0, 4 * static_cast<std::size_t>(groups)));
    }
}

// Joins random pieces into text and checks rules that hold for whatever comes out, as there is no
// expected text to compare with.
TEST(Scanner, ArbitraryTextKeepsTheInvariants) {
    // The pieces are fragments of words, so that joining them makes whole, cut-off and malformed
    // ones. The encoded CR LF and NUL, the bare CR and the control character are there to try the
    // line break rule and the copying of bad words.
    const char* pieces[] = {"=?", "?=",   "?",      "=",    "koi8-r", "UNKNOWN", "x-y", "Q", "B",
                            "q",  "=3C",  "=0D=0A", "=00",  "PDw8",   "8sXT",    "==",  "_", " ",
                            "\t", "\r\n", "\r",     "\x01", "<",      "\xE9",    "a"};
    const char headers[] = "Content-Type: text/plain; charset=koi8-r\r\n";
    // The seed is fixed, and the values are reduced with % because the standard fixes the
    // generator's output but not that of its distributions. A failing round therefore comes back
    // on each run. Adding or moving a draw changes all the inputs after it.
    std::mt19937 random(2047);
    // Stops after the first failing round, which keeps the log to one input.
    for (int round = 0; round < 4000 && !HasFailure(); ++round) {
        std::string in;
        // From 0 to 15 pieces, so the empty text is tried too.
        const int count = static_cast<int>(random() % 16);
        for (int i = 0; i < count; ++i) {
            in += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        }
        // One draw sets six switches: 1 accepts unlisted charsets, 2 translates, 4 has the decoder
        // do it, 8 escapes, 16 gives headers and 32 turns UTF-8 on. The trace prints them as a
        // sum: 21 is 16 + 4 + 1.
        const unsigned bits = random();
        const DecoderSwitches switches{.ignoreCharset = (bits & 1) != 0,
                                       .translate = (bits & 2) != 0,
                                       .utf8 = (bits & 32) != 0};
        const DecodeMode mode = ModeOf((bits & 4) != 0, (bits & 8) != 0);
        SCOPED_TRACE(testing::Message() << "round " << round << " options " << (bits & 63));
        const Scanned s = ScanText(in, mode, switches, (bits & 16) != 0 ? headers : nullptr);
        EXPECT_TRUE(s.result == kAllDecoded || s.result == kPartlyDecoded ||
                    s.result == kNothingEncoded || s.result == kNothingDecodable);
        // kNothingEncoded promises unchanged text. The other results are not held to that here.
        if (s.result == kNothingEncoded) {
            EXPECT_EQ(s.out, in);
        }
        // Decoding never makes a line break: the line structure stays.
        for (char brk : {'\r', '\n'}) {
            // CR and LF are counted apart, so one cannot make up for the other. An encoded =0D=0A
            // has to come out as two spaces; as a real line break it would turn the rest of the
            // word into a header line of its own.
            EXPECT_LE(std::count(s.out.begin(), s.out.end(), brk),
                      std::count(in.begin(), in.end(), brk));
        }
        // Without escaping, decoding only shrinks text: Base64 makes at most three bytes of four
        // characters, Q one byte of three. Escaping rounds are left out because PDw8 alone grows
        // from 4 bytes to 12.
        if (mode.escape == nullptr) {
            EXPECT_LE(s.out.size(), in.size());
        }
    }
}

// Copies one word that cannot be decoded and checks both positions handed back: where reading goes
// on in the input and where writing goes on in the output.
TEST(CopyUndecodable, StopsAfterCrOrClosingOrAtTheEnd) {
    struct Case {
        const char* in;
        const char* copied;
        // True only where the copy ran to the end of the input: a NUL is then written after it.
        // After a CR or a closing "?=" the next output byte must stay untouched.
        bool terminated;
    };
    const Case cases[] = {
        {"=?koi8-r?X?a?= rest", "=?koi8-r?X?a?=", false},
        {"=?a\rb?=", "=?a\r", false},
        {"=?=x", "=?=", false},  // the "?" of the opening pairs with the next "="
        {"=?koi8", "=?koi8", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The longest copy in the table takes 14 bytes. A longer row must leave room for the NUL
        // as well.
        char out[32];
        // Filled beforehand so that a byte the function did not write can be told from a NUL it
        // did.
        std::memset(out, kCanary, sizeof out);
        const char* next = nullptr;
        char* nextOut = nullptr;
        CopyUndecodable(c.in, out, &next, &nextOut);
        const std::size_t n = std::strlen(c.copied);
        EXPECT_EQ(std::string(out, nextOut), c.copied);
        // The copy is byte for byte, so one length serves for both positions: in "=?=x" three
        // bytes are copied and reading goes on at the "x".
        EXPECT_EQ(next, c.in + n);
        // The cast matters where char is signed: a fill byte of 0x80 or more would otherwise read
        // back as a negative number and never match.
        EXPECT_EQ(static_cast<unsigned char>(*nextOut), c.terminated ? 0 : kCanary);
    }
}
