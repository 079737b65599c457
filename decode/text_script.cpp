#include "decode/text_script.h"

#include <algorithm>
#include <iterator>

#include "decode/charsets.h"
#include "decode/label_reading.h"
#include "decode/utf8.h"

namespace {

// The label the client writes over any 8-bit text; its Latin reading is windows-1252's.
const Charset& kClientLabel = kIso88591;

// Whether any reading, Cyrillic or Latin, has a letter beside a letter: a word the
// detector can weigh. A lone letter («в», «à») or a sign («20°C») has none, and says
// nothing of the script.
bool Tells(const TextEvidence& evidence) {
    const std::uint32_t* pairs = evidence.stats.letterPairs;
    return evidence.latin.letterPairs > 0 ||
           std::any_of(pairs, pairs + kRawReadingCount, [](std::uint32_t n) { return n > 0; });
}

}  // namespace

bool HoldsUtf8(const char* text, std::size_t length) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    bool multibyte = false;
    for (std::size_t i = 0; i < length;) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        const Utf8Lead lead = Utf8LeadOf(b[i]);
        if (lead.follow == 0 || length - i <= lead.follow || b[i + 1] < lead.low ||
            b[i + 1] > lead.high) {
            return false;
        }
        for (unsigned k = 2; k <= lead.follow; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        multibyte = true;
        i += lead.follow + 1;
    }
    return multibyte;
}

void AddText(TextEvidence& evidence, const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    AddRawText(evidence.stats, bytes, length);
    AddLatinText(evidence.latin, *LatinReadingOf(kClientLabel), bytes, length);
}

TextScript ScriptOf(const TextEvidence& evidence) {
    if (evidence.stats.highBytes == 0) {
        return TextScript::Ascii;
    }
    if (IsUtf8Text(evidence.stats)) {
        return TextScript::Utf8;
    }
    if (IsWindows1251UnderLatinLabel(evidence.stats, evidence.latin, kClientLabel)) {
        return TextScript::Cyrillic;
    }
    return Tells(evidence) ? TextScript::Other : TextScript::Unsure;
}

TextScript ScriptOr(const TextEvidence& evidence, TextScript fallback) {
    const TextScript own = ScriptOf(evidence);
    return own == TextScript::Unsure ? fallback : own;
}
