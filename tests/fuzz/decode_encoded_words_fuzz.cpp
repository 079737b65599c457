// The scanner over any header text. Input: an options byte (bit i switches the decoder's
// switch of option i), a mode byte (bit 0 translate-now, bit 1 HTML, bit 2 pass the raw headers),
// then the source text; after its first NUL come the raw headers used for "UNKNOWN" words.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/charsets.h"
#include "decode/scanner.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DecoderSwitches switches = SwitchesFromBits(TakeByte(data, size));
    const std::uint8_t mode = TakeByte(data, size);
    const bool translateNow = (mode & 1) != 0;
    const bool html = (mode & 2) != 0;
    const std::string source = TextOf(data, size);
    const std::string headers = source.size() < size
                                    ? TextOf(data + source.size() + 1, size - source.size() - 1)
                                    : std::string();

    // Separate allocations of exactly the sizes the callers promise, so ASan sees any
    // read past the texts' terminators or write past the worst-case output.
    char* src = static_cast<char*>(std::malloc(source.size() + 1));
    std::memcpy(src, source.c_str(), source.size() + 1);
    char* raw = nullptr;
    if ((mode & 4) != 0) {
        raw = static_cast<char*>(std::malloc(headers.size() + 1));
        std::memcpy(raw, headers.c_str(), headers.size() + 1);
    }
    const std::size_t bound = DecodedSizeFor(source.size(), html);
    char* out = static_cast<char*>(std::malloc(bound));
    std::memset(out, 0xA5, bound);

    HeaderDecoder decoder = MakeHeaderDecoder(switches, raw);
    const ScanResult scan =
        DecodeEncodedWords(decoder, {translateNow, html}, src, source.size(), out);
    const DecodeResult r = scan.result;
    using enum DecodeResult;

    FUZZ_CHECK(r == AllDecoded || r == PartlyDecoded || r == NothingEncoded ||
               r == NothingDecodable);
    const char* end = static_cast<const char*>(std::memchr(out, '\0', bound));
    FUZZ_CHECK(end != nullptr);
    FUZZ_CHECK(scan.length == static_cast<std::size_t>(end - out));
    const std::string decoded(out, static_cast<std::size_t>(end - out));
    // The first "=?" is always reached as plain text, so it is tried as a word.
    const bool hasWordStart = source.find("=?") != std::string::npos;
    FUZZ_CHECK((r == NothingEncoded) == !hasWordStart);
    // Nothing decoded: plain text and undecodable words are copied through unchanged.
    if (r == NothingEncoded || r == NothingDecodable) {
        FUZZ_CHECK(decoded == source);
    }
    // Whatever precedes the first word is copied as it is.
    const std::size_t first = std::min(source.find("=?"), source.size());
    FUZZ_CHECK(decoded.compare(0, first, source, 0, first) == 0);
    if (!html) {
        FUZZ_CHECK(decoded.size() <= source.size());
    }
    // Decoding never makes line ends (a decoded CR or LF becomes a space), and with
    // HTML on every decoded < is escaped, so these can only come from the source.
    const auto count = [](const std::string& s, char c) {
        return std::count(s.begin(), s.end(), c);
    };
    FUZZ_CHECK(count(decoded, '\r') <= count(source, '\r'));
    FUZZ_CHECK(count(decoded, '\n') <= count(source, '\n'));
    if (html) {
        FUZZ_CHECK(count(decoded, '<') <= count(source, '<'));
    }

    std::free(out);
    std::free(raw);
    std::free(src);
    return 0;
}
