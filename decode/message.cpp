#include "decode/message.h"

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/header_block.h"
#include "decode/utf8.h"

namespace {

constexpr char kContentType[] = "content-type";
constexpr char kCharsetParameter[] = "charset";
constexpr char kHtml[] = "html";

// The charset parameter's value in [field, end): after "charset", any spaces and
// equals signs, then a token between double quotes and semicolons.
DeclaredLookup CharsetValue(const char* field, const char* end, bool utf8, bool labels) {
    const char* p =
        FindIgnoringAsciiCase(field, end, kCharsetParameter, sizeof kCharsetParameter - 1);
    if (p == nullptr) {
        return {DeclaredStatus::NoCharsetParameter, nullptr};
    }
    p += sizeof kCharsetParameter - 1;
    while (p < end && (*p == ' ' || *p == '=')) {
        ++p;
    }
    while (p < end && (*p == '"' || *p == ';')) {
        ++p;
    }
    const char* token = p;
    while (p < end && *p != '"' && *p != ';' && *p != '\r' && *p != '\n') {
        ++p;
    }
    const auto length = static_cast<std::size_t>(p - token);
    if (length == 0) {
        return {DeclaredStatus::NoValue, nullptr};
    }
    const Charset* charset =
        labels ? FindCharsetByLabel(token, length) : FindCharset(token, length);
    if (charset == nullptr || (charset->kind == CharsetKind::Utf8 && !utf8)) {
        return {DeclaredStatus::UnknownValue, nullptr};
    }
    return {DeclaredStatus::Found, charset};
}

// The charset raw 8-bit header text is read in, or null.
const Charset* RawTextCharset(const DeclaredLookup& declared, const RawTextStats& raw, bool utf8) {
    if (utf8 && IsUtf8Text(raw)) {
        return &kUtf8;
    }
    // A declared utf-8 too: the text is then read with "?" for its broken pieces, as the
    // plain subject always was. A declared us-ascii says the body holds no 8-bit text at
    // all: it tells nothing of 8-bit header text, which the detector reads instead.
    if (declared.status == DeclaredStatus::Found && declared.charset->cyrillic) {
        return declared.charset->kind == CharsetKind::Windows1251 ? nullptr : declared.charset;
    }
    return CharsetOf(DetectRawCharset(raw));
}

// The charset a declared (or "UNKNOWN") label reads text in while labels are repaired:
// KOI8-R's words with KOI8-U's table.
const Charset* RepairedOwn(const Charset* label) {
    return label == &kKoi8r || label == &kUnknown ? &kKoi8u : label;
}

// The same with labels repaired: valid UTF-8 when it counts; else the declared
// charset's second opinion; else the detector's reading, with its rule for short text.
const Charset* RepairedRawTextCharset(const DeclaredLookup& declared, const RawTextStats& raw,
                                      bool utf8) {
    if (declared.status == DeclaredStatus::Found && declared.charset->cyrillic) {
        if (utf8 && Utf8Counts(raw)) {
            return &kUtf8;
        }
        const Charset* reading = SecondOpinion(raw, *RepairedOwn(declared.charset), utf8);
        return reading->kind == CharsetKind::Windows1251 ? nullptr : reading;
    }
    return RepairedRawCharset(raw, utf8);
}

// The second opinion on each label weighed, "UNKNOWN" apart.
void OverruleLabels(const HeaderStats& stats, bool utf8, MessageCharsets& message) {
    for (std::uint8_t i = 0; i < stats.labelCount; ++i) {
        const LabelEvidence& evidence = stats.labels[i];
        const Charset* label = evidence.label;
        if (label->kind == CharsetKind::Declared || (label->kind == CharsetKind::Utf8 && !utf8)) {
            continue;
        }
        const Charset* own = RepairedLabel(message, label);
        const Charset* reading = SecondOpinion(evidence.stats, *own, utf8);
        if (reading != own) {
            message.overruled[message.overruledCount++] = {label, reading};
        }
    }
}

}  // namespace

DeclaredLookup DeclaredCharset(const char* rawHeaders, bool utf8, bool labels) {
    if (rawHeaders == nullptr) {
        return {DeclaredStatus::NoHeaderText, nullptr};
    }
    const HeaderName field =
        FindField(rawHeaders, kContentType, sizeof kContentType - 1, NameCase::Ignored);
    if (field.at == nullptr) {
        return {field.elsewhere ? DeclaredStatus::NotAtLineStart : DeclaredStatus::NoContentType,
                nullptr};
    }
    // The type is read from the field's first physical line only, as it stands there; the
    // charset from any line of the field (Outlook Express and many others fold it onto the
    // next).
    if (FindIgnoringAsciiCase(field.at, LineEnd(field.at), kHtml, sizeof kHtml - 1) != nullptr) {
        return {DeclaredStatus::HtmlType, nullptr};
    }
    return CharsetValue(field.at, FieldEnd(field.at), utf8, labels);
}

HeaderStats HeaderStatsFor(const DecoderSwitches& switches) {
    HeaderStats stats{};
    const bool repair = RepairsLabels(switches);
    stats.weighRaw = TranslatesRawText(switches) || repair;
    stats.weighLabels = repair;
    stats.utf8 = switches.utf8;
    return stats;
}

DecodeContext ReadMessage(DecoderSwitches switches, const char* rawHeaders,
                          const HeaderStats& stats) {
    MessageCharsets message{};
    const bool repair = RepairsLabels(switches);
    message.declared = DeclaredCharset(rawHeaders, switches.utf8, repair);
    const bool found = message.declared.status == DeclaredStatus::Found;
    const Charset* declared = found ? message.declared.charset : nullptr;
    if (!repair) {
        message.unknownWords = found ? declared : &kUnknown;
        if (TranslatesRawText(switches)) {
            message.rawText = RawTextCharset(message.declared, stats.raw, switches.utf8);
        } else {
            message.plainSubject = declared;
        }
        return {switches, message};
    }
    const bool utf8 = switches.utf8;
    message.unknownWords = RepairedOwn(found ? declared : &kUnknown);
    if (const RawTextStats* unknown = EvidenceOf(stats, &kUnknown)) {
        message.unknownWords = SecondOpinion(*unknown, *message.unknownWords, utf8);
    }
    OverruleLabels(stats, utf8, message);
    if (TranslatesRawText(switches)) {
        message.rawText = RepairedRawTextCharset(message.declared, stats.raw, utf8);
    } else if (declared != nullptr) {
        message.plainSubject =
            declared->cyrillic ? SecondOpinion(stats.raw, *RepairedOwn(declared), utf8) : declared;
    }
    return {switches, message};
}

std::size_t TranslateRawText(const Charset& charset, char* text, std::size_t length,
                             bool* changed) {
    // The ASCII text before the first 8-bit byte reads the same in every charset.
    const char* const first = byte_runs::FindHighByte(text, text + length);
    const auto skipped = static_cast<std::size_t>(first - text);
    if (skipped == length) {
        return length;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(text) + skipped;
    const std::size_t rest = length - skipped;
    if (charset.kind == CharsetKind::Utf8) {
        *changed = true;
        return skipped + Utf8ToCp1251(bytes, rest);
    }
    const unsigned char* table = charset.table;
    for (std::size_t i = 0; i < rest; ++i) {
        *changed |= table[bytes[i]] != bytes[i];
        bytes[i] = table[bytes[i]];
    }
    return length;
}
