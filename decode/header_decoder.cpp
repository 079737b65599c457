#include "decode/header_decoder.h"

#include "decode/byte_runs.h"
#include "decode/utf8.h"

HeaderDecoder MakeHeaderDecoder(DecoderSwitches switches, const char* rawHeaders) {
    return {switches, rawHeaders, false, {}, {}};
}

const DeclaredLookup& DeclaredCharsetOf(HeaderDecoder& decoder) {
    if (!decoder.declaredLooked) {
        decoder.declared = DeclaredCharset(decoder.rawHeaders, decoder.switches.utf8);
        decoder.declaredLooked = true;
    }
    return decoder.declared;
}

namespace {

constexpr CharsetIndex kUsAsciiEntry = 8;

// How raw text is read: from UTF-8, through a table, or (neither) as it is.
void FindRawCharset(HeaderDecoder& decoder, const RawTextStats& stats, RawLookup* raw) {
    if (decoder.switches.utf8 && IsUtf8Text(stats)) {
        raw->utf8 = true;
        return;
    }
    // The declared charset (a declared utf-8 too, the text then read with "?" for its
    // broken pieces, as the plain subject always was; windows-1251 has no table). A
    // declared us-ascii says the body holds no 8-bit text at all: it tells nothing of
    // 8-bit header text, which the detector reads instead.
    const DeclaredLookup& declared = DeclaredCharsetOf(decoder);
    const Charset charset = declared.charset;
    if (declared.status == DeclaredStatus::Found &&
        !(charset.kind == CharsetKind::Listed && charset.entry == kUsAsciiEntry)) {
        raw->utf8 = charset.kind == CharsetKind::Utf8;
        raw->table = TableFor(charset);
        return;
    }
    raw->table = RawCharsetTable(DetectRawCharset(stats));
}

}  // namespace

const RawLookup& SetRawCharset(HeaderDecoder& decoder, const RawTextStats& stats) {
    if (!decoder.raw.looked) {
        FindRawCharset(decoder, stats, &decoder.raw);
        decoder.raw.looked = true;
    }
    return decoder.raw;
}

std::size_t TranslateRawBytes(const RawLookup& raw, char* text, std::size_t length, bool* changed) {
    if (!ReadsRawText(raw)) {
        return length;
    }
    // The ASCII text before the first 8-bit byte reads the same in every charset.
    const char* const first = byte_runs::FindHighByte(text, text + length);
    const auto skipped = static_cast<std::size_t>(first - text);
    if (skipped == length) {
        return length;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(text) + skipped;
    const std::size_t rest = length - skipped;
    if (raw.utf8) {
        *changed = true;
        return skipped + Utf8ToCp1251(bytes, rest);
    }
    const unsigned char* table = raw.table;
    for (std::size_t i = 0; i < rest; ++i) {
        *changed |= table[bytes[i]] != bytes[i];
        bytes[i] = table[bytes[i]];
    }
    return length;
}
