// The scanner over any header text. Input: an options byte (bit i switches the decoder's
// switch of option i), a mode byte (bit 0 translate-now, bit 1 HTML, bit 2 pass the raw
// headers, bits 3-5 the raw charset: 0 none, 1 found from the raw headers, 2-5 KOI8-R,
// KOI8-U, CP866, ISO-8859-5, 6-7 UTF-8; bit 6 TranslateLatin), then the source text; after its
// first NUL come the raw headers used for "UNKNOWN" words and the raw charset.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/charsets.h"
#include "decode/label_reading.h"
#include "decode/scanner.h"
#include "tests/fuzz/fuzz_support.h"
#include "translate/scan_modes.h"
#include "tests/support/header_runs.h"

namespace {

// A translation's context with the raw charset the mode byte asks for.
DecodeContext ContextWith(DecoderSwitches switches, const char* raw, unsigned choice,
                          const std::string& headers) {
    switches.raw = choice != 0;
    switches.translate = switches.translate || choice != 0;
    // With no host block the same lines come as a message file's own: weighed, declaring
    // nothing.
    HeaderRuns lines{{headers}};
    if (headers.empty()) {
        lines.runs.clear();
    }
    DecodeContext context =
        ReadMessage(switches, raw != nullptr ? HostHeaderBlock(raw) : FileLinesBlock(lines));
    if (choice >= 2) {
        static const Charset* const kReadings[] = {&kKoi8r, &kKoi8u, &kCp866, &kIso88595};
        context.message.rawText = choice >= 6 ? ReadingOf(&kUtf8, switches) : kReadings[choice - 2];
    }
    return context;
}

// The bytes below 0x80, but for "?" (what UTF-8 makes of a character Windows-1251 lacks).
std::string AsciiOf(const std::string& s) {
    std::string ascii;
    for (const char c : s) {
        if (static_cast<unsigned char>(c) < 0x80 && c != '?') {
            ascii += c;
        }
    }
    return ascii;
}

// Whether the bytes below 0x80 of `in` stand in `out` in their order (best fit may put
// more between them).
bool KeepsAscii(const std::string& in, const std::string& out) {
    std::size_t j = 0;
    for (const char c : in) {
        if (static_cast<unsigned char>(c) < 0x80) {
            while (j < out.size() && out[j] != c) {
                ++j;
            }
            if (j == out.size()) {
                return false;
            }
            ++j;
        }
    }
    return true;
}

// `out` is `in` with its raw 8-bit text read through `raw`: bytes below 0x80 as they
// were; through a table, each high byte stays one high byte, or becomes the ASCII byte the
// table says where it is a Cyrillic one's best fit while TranslateLatin is on (box drawing
// "?", KOI8-R's "²" "2"); best fit, each high byte (a Latin charset's) one to three bytes,
// or UTF-8 at most two bytes a byte.
bool RawReadingOf(const std::string& in, const std::string& out, const Charset* raw) {
    if (raw == nullptr) {
        return out == in;
    }
    if (raw->bestFit) {
        const bool latin = raw->kind == CharsetKind::Latin;
        return KeepsAscii(in, out) && (!latin || out.size() >= in.size()) &&
               out.size() <= (latin ? kLongestByteFit : kUtf8MostPerByte) * in.size();
    }
    if (raw->kind == CharsetKind::Utf8) {
        return out.size() <= in.size() && AsciiOf(out) == AsciiOf(in);
    }
    if (out.size() != in.size()) {
        return false;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        const bool high = static_cast<unsigned char>(in[i]) >= 0x80;
        const bool fits =
            static_cast<unsigned char>(out[i]) >= 0x80 ||
            (raw->table != nullptr &&
             static_cast<unsigned char>(out[i]) == raw->table[static_cast<unsigned char>(in[i])]);
        if (high ? !fits : out[i] != in[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecoderSwitches switches = SwitchesFromBits(TakeByte(data, size));
    const std::uint8_t mode = TakeByte(data, size);
    switches.latin = (mode & 64) != 0;
    const bool translateNow = (mode & 1) != 0;
    const bool html = (mode & 2) != 0;
    const DecodeMode decodeMode{
        translateNow ? WordTranslation::DecodedBytes : WordTranslation::WholeWord,
        html ? EscapeDecodedLessThan : nullptr};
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
    const unsigned rawChoice = (mode >> 3) & 7;
    const DecodeContext context = ContextWith(switches, raw, rawChoice, headers);
    const std::size_t bound = DecodedSizeFor(source.size(), html, WritesBestFit(context.switches));
    char* out = static_cast<char*>(std::malloc(bound));
    std::memset(out, 0xA5, bound);

    const Charset* const rawText = context.message.rawText;
    const ScanResult scan = DecodeEncodedWords(context, decodeMode, src, source.size(), out);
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
    // Nothing decoded: plain text and undecodable words are copied through unchanged,
    // but for their raw 8-bit text, read through the raw charset.
    if (r == NothingEncoded || r == NothingDecodable) {
        FUZZ_CHECK(RawReadingOf(source, decoded, rawText));
        FUZZ_CHECK(scan.rawChanged == (decoded != source));
    }
    // Whatever precedes the first word is copied as it is, raw text read so too.
    const std::size_t first = std::min(source.find("=?"), source.size());
    if (rawText == nullptr) {
        FUZZ_CHECK(decoded.compare(0, first, source, 0, first) == 0);
        FUZZ_CHECK(!scan.rawChanged);
    } else if (rawText->kind != CharsetKind::Utf8 && !rawText->bestFit) {
        FUZZ_CHECK(RawReadingOf(source.substr(0, first), decoded.substr(0, first), rawText));
    }
    // The same text gives the same answer again.
    const DecodeContext again = ContextWith(switches, raw, rawChoice, headers);
    std::string second(bound, '\0');
    const ScanResult scanAgain =
        DecodeEncodedWords(again, decodeMode, src, source.size(), second.data());
    FUZZ_CHECK(scanAgain.result == r && scanAgain.rawChanged == scan.rawChanged &&
               second.compare(0, scanAgain.length, decoded) == 0 &&
               scanAgain.length == decoded.size());
    if (!html && !WritesBestFit(context.switches)) {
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
