// The raw charset detector and the translation it leads to, over any bytes. Input: two
// bytes that choose where to cut the text in two, then the text. Checked: the same
// statistics and answers twice; the same when the text comes as two runs cut at a word
// boundary (next to a space, tab or line end, or between two ASCII characters); the
// reading found, applied through its table, keeps every byte below 0x80 and makes no
// byte below 0x80 of a higher one; text taken for UTF-8 converts without growing and
// keeps its ASCII characters. The second opinion on every label, and the reading of text
// without one while labels are repaired: a row of the readings weighed, UTF-8 only for
// valid UTF-8, a label of no Cyrillic reading kept.
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/label_reading.h"
#include "decode/raw_charset.h"
#include "decode/utf8.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

RawTextStats StatsOf(const std::string& text) {
    RawTextStats stats{};
    AddRawText(stats, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return stats;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A place at or after `from` where two runs may meet, or 0 for none.
std::size_t WordBoundary(const std::string& text, std::size_t from) {
    for (std::size_t i = from < 1 ? 1 : from; i < text.size(); ++i) {
        const bool ascii = static_cast<unsigned char>(text[i - 1]) < 0x80 &&
                           static_cast<unsigned char>(text[i]) < 0x80;
        if (ascii || IsSpace(text[i - 1]) || IsSpace(text[i])) {
            return i;
        }
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const unsigned high = TakeByte(data, size);
    const unsigned cutAt = high << 8 | TakeByte(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    const RawTextStats stats = StatsOf(text);
    FUZZ_CHECK(StatsOf(text) == stats);
    const RawReading answer = DetectRawCharset(stats);
    FUZZ_CHECK(DetectRawCharset(stats) == answer);
    const bool utf8 = IsUtf8Text(stats);
    FUZZ_CHECK(stats.highBytes <= kWeighedHighBytes);

    if (!text.empty()) {
        const std::size_t cut = WordBoundary(text, cutAt % text.size());
        if (cut > 0) {
            RawTextStats pieces = StatsOf(text.substr(0, cut));
            AddRawText(pieces, reinterpret_cast<const unsigned char*>(text.data() + cut),
                       text.size() - cut);
            FUZZ_CHECK(pieces == stats);
            FUZZ_CHECK(DetectRawCharset(pieces) == answer);
            FUZZ_CHECK(IsUtf8Text(pieces) == utf8);
        }
    }

    if (const Charset* row = RowOf(answer)) {
        const unsigned char* table = row->table;
        for (const char c : text) {
            const auto in = static_cast<unsigned char>(c);
            const unsigned char out = table[in];
            FUZZ_CHECK(in < 0x80 ? out == in : out >= 0x80);
        }
    }
    FUZZ_CHECK(!Utf8Counts(stats) || utf8);
    for (const Charset* own : KnownCharsets()) {
        const Charset* reading = SecondOpinion(stats, *own, true);
        FUZZ_CHECK(reading == SecondOpinion(stats, *own, true));
        FUZZ_CHECK(reading == own || (own->cyrillic && reading->cyrillic &&
                                      reading->kind != CharsetKind::UnknownMarker));
        FUZZ_CHECK(reading != &kUtf8 || reading == own || utf8);
        FUZZ_CHECK(SecondOpinion(stats, *own, false) != &kUtf8 || own == &kUtf8);
    }
    FUZZ_CHECK(SecondOpinion(stats, kUnlisted, true) == &kUnlisted);
    // Raw text with no declared charset, while labels are repaired.
    DecoderSwitches repairing{
        .ignoreCharset = false, .translate = true, .utf8 = true, .repairLabels = true};
    const Charset* repaired =
        LabelReading(nullptr, LabelUse::RawText, {&stats, nullptr}, repairing);
    FUZZ_CHECK(repaired == nullptr || repaired == &kKoi8r || repaired == &kKoi8u ||
               repaired == &kCp866 || repaired == &kIso88595 || (repaired == &kUtf8 && utf8));
    repairing.utf8 = false;
    FUZZ_CHECK(LabelReading(nullptr, LabelUse::RawText, {&stats, nullptr}, repairing) != &kUtf8);
    if (utf8) {
        std::string converted = text;
        const std::size_t n =
            Utf8ToCp1251(reinterpret_cast<unsigned char*>(converted.data()), converted.size());
        FUZZ_CHECK(n <= text.size());
        converted.resize(n);
        FUZZ_CHECK(AsciiBut(converted, '?') == AsciiBut(text, '?'));
    }
    return 0;
}
