// Scanning header text as the engine's callers do, into a canary-filled buffer of
// exactly the size the scanner asks for plus a margin: whatever the text, nothing past
// the output may change.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "decode/cpu_paths.h"
#include "decode/scanner.h"
#include "tests/support/test_switches.h"
#include "translate/scan_modes.h"

inline constexpr unsigned char kCanary = 0xA5;
inline constexpr std::size_t kCanaryMargin = 16;

// Short names for the table rows.
inline constexpr DecodeResult kAllDecoded = DecodeResult::AllDecoded;
inline constexpr DecodeResult kPartlyDecoded = DecodeResult::PartlyDecoded;
inline constexpr DecodeResult kNothingEncoded = DecodeResult::NothingEncoded;
inline constexpr DecodeResult kNothingDecodable = DecodeResult::NothingDecodable;

inline std::ostream& operator<<(std::ostream& os, DecodeResult r) {
    return os << static_cast<int>(r);
}

// The switches with every option at its default.
inline constexpr DecoderSwitches kDefaultSwitches{
    .ignoreCharset = true, .translate = true, .utf8 = false};

// A mode of the scanner: the decoders translate, or each word afterwards; decoded '<'
// escaped as the header pass writes it, or not.
constexpr DecodeMode ModeOf(bool byDecoder, bool escaped) {
    return {byDecoder ? WordTranslation::DecodedBytes : WordTranslation::WholeWord,
            escaped ? EscapeDecodedLessThan : nullptr};
}

// The context one translation makes: the switches, and what the host's raw header block
// (may be null) says, weighed as the switches ask.
inline DecodeContext ContextFor(DecoderSwitches switches, const char* rawHeaders = nullptr) {
    return ReadMessage(switches, HostHeaderBlock(rawHeaders));
}

// Bytes as hex pairs, for messages that show every byte.
inline std::string Hex(const std::string& bytes) {
    std::string s;
    char b[4];
    for (const unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        s += b;
    }
    return s;
}

struct Scanned {
    DecodeResult result;
    std::string out;
};

inline Scanned ScanWith(const DecodeContext& context, DecodeMode mode, const std::string& in) {
    const bool escaped = mode.escape != nullptr;
    const std::size_t bound = DecodedSizeFor(in.size(), escaped, WritesBestFit(context.switches));
    std::vector<unsigned char> buffer(bound + kCanaryMargin, kCanary);
    char* out = reinterpret_cast<char*>(buffer.data());
    const ScanResult r = DecodeEncodedWords(context, mode, in.c_str(), in.size(), out);
    Scanned s{r.result, {}};
    const void* end = std::memchr(out, '\0', buffer.size());
    if (end == nullptr) {
        ADD_FAILURE() << "no terminator";
        return s;
    }
    s.out = out;  // terminated within the buffer
    EXPECT_EQ(s.out.size(), r.length) << "the length returned";
    EXPECT_LT(s.out.size(), bound);
    // Only an undone escaped word, UTF-8 converted behind its decoded bytes, or the
    // vector steps' whole stores may leave scratch bytes after the terminator.
    const bool undone = r.result == kPartlyDecoded || r.result == kNothingDecodable;
    const bool scratchAllowed = (escaped && undone) ||
                                (context.switches.translate && context.switches.utf8) ||
                                cpu_paths::current != cpu_paths::kScalar;
    const std::size_t untouched = scratchAllowed ? bound : s.out.size() + 1;
    for (std::size_t i = untouched; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], kCanary) << "byte " << i << " changed";
    }
    return s;
}

// A scan with a context of its own, as one translation would make it.
inline Scanned ScanText(const std::string& in, DecodeMode mode,
                        DecoderSwitches switches = kDefaultSwitches,
                        const char* rawHeaders = nullptr) {
    return ScanWith(ContextFor(switches, rawHeaders), mode, in);
}
