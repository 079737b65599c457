#include "decode/message.h"

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/header_block.h"
#include "decode/label_reading.h"
#include "decode/latin_text.h"
#include "decode/utf8.h"

#include <cstring>

namespace {

constexpr char kContentType[] = "content-type";
constexpr char kCharsetParameter[] = "charset";
constexpr char kHtml[] = "html";

// The charset parameter's value in [field, end): after "charset", any spaces and
// equals signs, then a token between double quotes and semicolons.
DeclaredLookup CharsetValue(const char* field, const char* end, const DecoderSwitches& on) {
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
    const Charset* charset = FindLabel(token, length, on);
    if (charset == nullptr || !DeclaredCounts(*charset, on)) {
        return {DeclaredStatus::UnknownValue, nullptr};
    }
    return {DeclaredStatus::Found, charset};
}

// The reading of each label weighed, where it is not what the label reads without
// evidence ("UNKNOWN" words are read in the declared charset: the lookup keeps their label).
void ReadLabels(const HeaderStats& stats, const DecoderSwitches& on, MessageCharsets& message) {
    for (std::uint8_t i = 0; i < stats.labelCount; ++i) {
        const LabelEvidence& evidence = stats.labels[i];
        const Charset* label = evidence.label;
        // Most utf-8 labels hold by their UTF-8 reading: the others' are weighed if not.
        const RawTextStats whole =
            Utf8LabelHolds(evidence.stats) ? evidence.stats : WholeEvidence(stats, i);
        const LabelText text{&whole, evidence.weighsLatin ? &evidence.latin : nullptr};
        const Charset* reading = LabelReading(label, LabelUse::Word, text, on);
        if (reading != LabelReading(label, LabelUse::Word, {}, on)) {
            message.overruled[message.overruledCount++] = {label, reading};
        }
    }
}

}  // namespace

DeclaredLookup DeclaredCharset(const char* rawHeaders, const DecoderSwitches& on) {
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
    return CharsetValue(field.at, FieldEnd(field.at), on);
}

DecodeContext DecideMessage(DecoderSwitches switches, const char* rawHeaders,
                            const HeaderStats& stats) {
    MessageCharsets message{};
    const bool repair = RepairsLabels(switches);
    message.declared = DeclaredCharset(rawHeaders, switches);
    const bool found = message.declared.status == DeclaredStatus::Found;
    const Charset* declared = found ? message.declared.charset : nullptr;
    // The raw text read in a declared Latin charset, weighed only when it is asked for:
    // the raw text is the host's block whenever a charset is declared.
    LatinTextStats latin{};
    const LatinReading* latinReading =
        repair && declared != nullptr ? LatinReadingOf(*declared) : nullptr;
    if (latinReading != nullptr && stats.raw.highBytes > 0) {
        AddLatinText(latin, *latinReading, reinterpret_cast<const unsigned char*>(rawHeaders),
                     std::strlen(rawHeaders));
    }
    const LabelText raw{repair || ReadsRawText(switches) ? &stats.raw : nullptr,
                        latinReading != nullptr ? &latin : nullptr};
    // "UNKNOWN" words' own reading in a Latin charset is weighed as windows-1252's.
    const LabelEvidence* unknown = repair ? FindEvidence(stats, &kUnknown) : nullptr;
    LabelText unknownText{};
    if (unknown != nullptr) {
        unknownText = {&unknown->stats,
                       unknown->weighsLatin && latinReading != nullptr ? &unknown->latin : nullptr};
    }
    message.unknownWords = LabelReading(declared, LabelUse::Unknown, unknownText, switches);
    if (repair) {
        ReadLabels(stats, switches, message);
    }
    if (ReadsRawText(switches)) {
        message.rawText = LabelReading(declared, LabelUse::RawText, raw, switches);
    } else {
        message.plainSubject = LabelReading(declared, LabelUse::PlainSubject, raw, switches);
    }
    return {switches, message};
}

DecodeContext ReadMessage(DecoderSwitches switches, const HeaderBlock& block) {
    return DecideMessage(switches, block.host, GatherHeaderStats(switches, block));
}
