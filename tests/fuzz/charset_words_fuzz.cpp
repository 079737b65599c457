// The scanner on words made of random Russian and Ukrainian text (and European text in the
// Latin charsets and UTF-8) in each charset it knows, with TranslateLatin on, on every code
// path: the output is that text in Windows-1251 by Python's codecs and Unicode data
// (charset_oracle.h), not by the plug-in's own tables. Input: a charset byte, then two
// bytes a character: the first picks the character; of the second, bit 7 ends the word
// after it, bit 6 puts plain text rather than a space between that word and the next,
// bit 5 picks B over Q for the next.
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset_oracle.h"
#include "decode/cpu_paths.h"
#include "decode/scanner.h"
#include "tests/support/code_paths.h"
#include "tests/fuzz/fuzz_support.h"
#include "translate/scan_modes.h"
#include "tests/support/word_encoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCharsets = sizeof kOracleCharsets / sizeof kOracleCharsets[0];
    const OracleCharset& charset = kOracleCharsets[TakeByte(data, size) % kCharsets];
    std::string source = "Subject:";
    std::string expected = source;
    std::string word;  // the encoded bytes of the word being made
    std::string text;  // and its text in Windows-1251
    bool b = false;    // its encoding
    bool gap = true;   // what stands before it: plain text, or a blank between two words
    bool first = true;
    const auto closeWord = [&](bool plainAfter) {
        if (word.empty()) {
            return;
        }
        source += std::string(" =?") + charset.label + (b ? "?B?" : "?Q?") +
                  (b ? EncodeB(word) : EncodeQ(word)) + "?=";
        // The blank stays after plain text; between two words it is dropped.
        expected += std::string(gap || first ? " " : "") + text;
        word.clear();
        text.clear();
        first = false;
        gap = plainAfter;
        if (plainAfter) {
            source += " x";
            expected += " x";
        }
    };
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const OracleChar& ch = charset.chars[data[i] % charset.count];
        const std::uint8_t c = data[i + 1];
        word += ch.encoded;
        text += ch.cp1251;
        if ((c & 0x80) != 0 || i + 3 >= size) {
            closeWord((c & 0x40) != 0);
            b = (c & 0x20) != 0;
        }
    }
    source += "\n";
    expected += "\n";

    char* src = static_cast<char*>(std::malloc(source.size() + 1));
    std::memcpy(src, source.c_str(), source.size() + 1);
    const std::size_t bound = DecodedSizeFor(source.size(), true);
    char* out = static_cast<char*>(std::malloc(bound));
    const DecodeContext context = ReadMessage(
        {.ignoreCharset = true, .translate = true, .utf8 = true, .raw = false, .latin = true},
        kNoHeaderBlock);
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        const ScanResult r = DecodeEncodedWords(context, kHeaderLineMode, src, source.size(), out);
        FUZZ_CHECK(size < 2 || SomethingDecoded(r.result));
        FUZZ_CHECK(std::string(out, r.length) == expected);
    }

    std::free(out);
    std::free(src);
    return 0;
}
