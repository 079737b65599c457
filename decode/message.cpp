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
DeclaredLookup CharsetValue(const char* field, const char* end, bool utf8, bool labels,
                            bool latin) {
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
    if (charset == nullptr || (charset->kind == CharsetKind::Utf8 && !utf8) ||
        (charset->kind == CharsetKind::Latin && !latin)) {
        return {DeclaredStatus::UnknownValue, nullptr};
    }
    return {DeclaredStatus::Found, charset};
}

// The charset raw 8-bit header text is read in, or null.
const Charset* RawTextCharset(const DeclaredLookup& declared, const RawTextStats& raw,
                              const DecoderSwitches& on) {
    if (on.utf8 && IsUtf8Text(raw)) {
        return ReadingOf(&kUtf8, on);
    }
    // A declared utf-8 too: the text is then read with "?" for its broken pieces, as the
    // plain subject always was. A declared us-ascii says the body holds no 8-bit text at
    // all: it tells nothing of 8-bit header text, which the detector reads instead. A
    // declared Latin charset (known only while TranslateLatin is) is taken at its word.
    if (declared.status == DeclaredStatus::Found &&
        (declared.charset->cyrillic || declared.charset->kind == CharsetKind::Latin)) {
        return declared.charset->kind == CharsetKind::Windows1251 ? nullptr
                                                                  : ReadingOf(declared.charset, on);
    }
    return CharsetOf(DetectRawCharset(raw));
}

// The same with labels repaired: valid UTF-8 when it counts; else the declared
// charset's second opinion; else the detector's reading, with its rule for short text.
// A declared Latin charset is taken at its word, as without labels repaired (the second
// opinion weighs Cyrillic readings only), once the text is no UTF-8: mailers declare
// ISO-8859-1 for the body and write the headers raw in UTF-8.
const Charset* RepairedRawTextCharset(const DeclaredLookup& declared, const RawTextStats& raw,
                                      const DecoderSwitches& on) {
    const bool utf8 = on.utf8;
    const bool found = declared.status == DeclaredStatus::Found;
    if (found && (declared.charset->cyrillic || declared.charset->kind == CharsetKind::Latin)) {
        if (utf8 && Utf8Counts(raw)) {
            return ReadingOf(&kUtf8, on);
        }
        if (declared.charset->kind == CharsetKind::Latin) {
            return declared.charset;
        }
        const Charset* reading = SecondOpinion(raw, *RepairedOwn(declared.charset), utf8);
        return reading->kind == CharsetKind::Windows1251 ? nullptr : ReadingOf(reading, on);
    }
    return ReadingOf(RepairedRawCharset(raw, utf8), on);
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
        // Most utf-8 labels hold by their UTF-8 reading: the others' are weighed if not.
        const Charset* reading = SecondOpinion(
            Utf8LabelHolds(evidence.stats) ? evidence.stats : WholeEvidence(stats, i), *own, utf8);
        if (reading != own) {
            message.overruled[message.overruledCount++] = {label, reading};
        }
    }
}

}  // namespace

DeclaredLookup DeclaredCharset(const char* rawHeaders, bool utf8, bool labels, bool latin) {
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
    return CharsetValue(field.at, FieldEnd(field.at), utf8, labels, latin);
}

HeaderStats HeaderStatsFor(const DecoderSwitches& switches) {
    HeaderStats stats;  // not cleared: see keptRuns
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
    message.declared = DeclaredCharset(rawHeaders, switches.utf8, repair, WritesBestFit(switches));
    const bool found = message.declared.status == DeclaredStatus::Found;
    const Charset* declared = found ? message.declared.charset : nullptr;
    if (!repair) {
        const Charset* reading = ReadingOf(declared, switches);
        message.unknownWords = found ? reading : &kUnknown;
        if (TranslatesRawText(switches)) {
            message.rawText = RawTextCharset(message.declared, stats.raw, switches);
        } else {
            message.plainSubject = reading;
        }
        return {switches, message};
    }
    const bool utf8 = switches.utf8;
    message.unknownWords = RepairedOwn(found ? declared : &kUnknown);
    if (const RawTextStats* unknown = EvidenceOf(stats, &kUnknown)) {
        message.unknownWords = SecondOpinion(*unknown, *message.unknownWords, utf8);
    }
    message.unknownWords = ReadingOf(message.unknownWords, switches);
    OverruleLabels(stats, utf8, message);
    for (std::uint8_t i = 0; i < message.overruledCount; ++i) {
        message.overruled[i].reading = ReadingOf(message.overruled[i].reading, switches);
    }
    if (TranslatesRawText(switches)) {
        message.rawText = RepairedRawTextCharset(message.declared, stats.raw, switches);
    } else if (declared != nullptr) {
        message.plainSubject = ReadingOf(
            declared->cyrillic ? SecondOpinion(stats.raw, *RepairedOwn(declared), utf8) : declared,
            switches);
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
        return skipped + Utf8ToCp1251(bytes, rest, charset.bestFit);
    }
    if (charset.kind == CharsetKind::Latin) {
        // A byte of 0x80 and above changes unless the fit is that same byte (« »).
        for (std::size_t i = 0; i < rest && !*changed; ++i) {
            const ByteFit& f = charset.upperHalf[bytes[i] & 0x7F];
            *changed = bytes[i] >= 0x80 && (f.length != 1 || f.bytes[0] != bytes[i]);
        }
        return skipped + LatinToCp1251(bytes, rest, charset.upperHalf);
    }
    const unsigned char* table = charset.table;
    for (std::size_t i = 0; i < rest; ++i) {
        *changed |= table[bytes[i]] != bytes[i];
        bytes[i] = table[bytes[i]];
    }
    return length;
}
