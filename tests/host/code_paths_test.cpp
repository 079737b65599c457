// The engine's code paths as the 32-bit DLL compiles them (its vector functions built for
// their own instruction set, the rest for any CPU), each on the same lines: every path
// decodes them and translates body text as the scalar code does, and the searches find
// what a byte-at-a-time reading finds. The engine is linked here as into the DLL, which has no
// export to choose a path with.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decode/body_text.h"
#include "decode/byte_runs.h"
#include "decode/charsets.h"
#include "decode/cpu_paths.h"
#include "decode/scanner.h"
#include "tests/support/code_paths.h"

namespace {

// Header-like lines of words in every encoding, long runs of Base64 among them, broken
// words, escapes of '<', control characters and 8-bit bytes.
std::vector<std::string> MixedLines() {
    static const char* const kTokens[] = {
        "=?koi8-r?B?8tXT08vJyiDUxcvT1CDXIMvPxMnSz9fLxSDLz6DJLTg=?=",
        "=?utf-8?B?0J/RgNC40LLQtdGCLCDQvNC40YAhINCf0YDQuNCy0LXRgiwg0LzQuNGAIQ==?=",
        "=?windows-1251?B?z/Do4uXyLCDs6PAhIM/w6OLl8iwg7OjwIQ?=",
        "=?koi8-r?Q?=F0=D2=C9=D7=C5=D4_=CD=C9=D2?=",
        "=?cp866?B?j+Cop6WiLCCs6OAh?=",
        "=?utf-8?b?PDw8AA0KQUJDPEFCPDw8AA0KQUJDPEFC?=",
        "=?koi8-r?B?8tXT08vJyiDU",
        "=?x?B?QUJD?=",
        "=?koi8-r?B?8t XT?=",
        "Subject: ",
        "From: ",
        " ",
        "\t",
        "<",
        "=",
        "?=",
        "\x80\xC1\xF2",
        "plain text of a Received: line, long enough for a few vector steps; ",
    };
    std::mt19937 random(32);
    std::vector<std::string> lines;
    for (int n = 0; n < 3000; ++n) {
        std::string line;
        const unsigned count = random() % 12;
        for (unsigned i = 0; i < count; ++i) {
            line += kTokens[random() % (sizeof kTokens / sizeof kTokens[0])];
        }
        lines.push_back(line + "\n");
    }
    return lines;
}

// Marks each run of decoded bytes that holds a '<' (the header pass's writer escapes it).
char* MarkLessThan(char* start, char* end) {
    for (char* p = start; p < end; ++p) {
        *p = *p == '<' ? '[' : *p;
    }
    return end;
}

std::string Decoded(const DecodeContext& context, const std::string& line) {
    std::string out(DecodedSizeFor(line.size(), true), '\0');
    const DecodeMode mode{WordTranslation::DecodedBytes, MarkLessThan};
    const ScanResult r = DecodeEncodedWords(context, mode, line.c_str(), line.size(), out.data());
    return out.substr(0, r.length) + static_cast<char>('0' + static_cast<int>(r.result) + 1);
}

}  // namespace

TEST(CodePaths, EveryPathDecodesAsTheScalarCode) {
    const std::vector<std::string> lines = MixedLines();
    const DecodeContext context = ReadMessage({true, true, true, true}, kNoHeaderBlock);
    cpu_paths::Use(cpu_paths::kScalar);
    std::vector<std::string> expected;
    for (const std::string& line : lines) {
        expected.push_back(Decoded(context, line));
    }
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        SCOPED_TRACE(cpu_paths::NameOf(path));
        for (std::size_t i = 0; i < lines.size() && !HasFailure(); ++i) {
            EXPECT_EQ(Decoded(context, lines[i]), expected[i]) << testing::PrintToString(lines[i]);
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

TEST(CodePaths, SearchesFindWhatAByteAtATimeReadingFinds) {
    std::mt19937 random(33);
    static const char kAlphabet[] = {'a', '=', '?', '\n', '\0', '\x7F', '\x01', '\x80', 'Z'};
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        SCOPED_TRACE(cpu_paths::NameOf(path));
        for (int round = 0; round < 2000 && !HasFailure(); ++round) {
            std::string text(random() % 70, 'x');
            for (char& c : text) {
                c = random() % 4 == 0 ? kAlphabet[random() % sizeof kAlphabet] : 'x';
            }
            const char* begin = text.c_str();
            const char* end = begin + text.size();
            const auto first = [&](auto is) {
                const char* p = begin;
                while (p < end && !is(p)) {
                    ++p;
                }
                return p;
            };
            EXPECT_EQ(byte_runs::FindByte(begin, end, '\n'),
                      first([](const char* p) { return *p == '\n'; }));
            EXPECT_EQ(byte_runs::FindByte(begin, end, '\0'),
                      first([](const char* p) { return *p == '\0'; }));
            EXPECT_EQ(byte_runs::FindHighByte(begin, end),
                      first([](const char* p) { return static_cast<unsigned char>(*p) >= 0x80; }));
            const char* word =
                first([end](const char* p) { return p + 1 < end && p[0] == '=' && p[1] == '?'; });
            EXPECT_EQ(byte_runs::FindWordStart(begin, end), word);
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

TEST(CodePaths, ThisCpuHasTheVectorPaths) {
    // Every 64-bit x86 CPU, which Wine runs on here, has SSE2: the CPUID check must find it.
    EXPECT_GE(cpu_paths::Supported(), cpu_paths::kSse2);
    EXPECT_EQ(cpu_paths::Supported(), cpu_paths::PathFor(cpu_paths::AskCpu()));
    EXPECT_EQ(cpu_paths::current, cpu_paths::Supported());
}

// Body text as the 32-bit DLL translates it, on every path, as the scalar code does:
// Russian text in UTF-8 (with typographic marks, a letter and its mark, broken bytes) and
// bytes of every kind through KOI8-R's table.
TEST(CodePaths, BodyTextTranslatesAsTheScalarCode) {
    static const char* const kPieces[] = {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                          " ",
                                          "\xD1\x91",
                                          "\xD1\x96",
                                          "\xC2\xAB",
                                          "\xE2\x80\x94",
                                          "\xD0\xB8\xCC\x86",
                                          "\xF0\x9F\x98\x80",
                                          "\x80",
                                          "\xD0",
                                          "abc",
                                          "\r\n",
                                          "<p>"};
    std::mt19937 random(1251);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int n = static_cast<int>(random() % 40); n > 0; --n) {
            text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
        }
        texts.push_back(text);
        std::string bytes(random() % 100, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        texts.push_back(bytes);
    }
    const auto translate = [](const Charset& charset, const std::string& text) {
        std::string out(kLongestByteFit * text.size() + 1, '\0');
        out.resize(TranslateBodyText(charset, reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size(), reinterpret_cast<unsigned char*>(out.data())));
        return out;
    };
    cpu_paths::Use(cpu_paths::kScalar);
    std::vector<std::string> expected;
    for (const std::string& text : texts) {
        expected.push_back(translate(kUtf8BestFit, text) + '|' + translate(kKoi8r, text));
    }
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        SCOPED_TRACE(cpu_paths::NameOf(path));
        for (std::size_t i = 0; i < texts.size() && !HasFailure(); ++i) {
            EXPECT_EQ(translate(kUtf8BestFit, texts[i]) + '|' + translate(kKoi8r, texts[i]),
                      expected[i])
                << testing::PrintToString(texts[i]);
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

TEST(CodePaths, EachCpuGetsThePathItsFeatureBitsAllow) {
    // The choice as the 32-bit build makes it: a Pentium 4 or an Athlon 64, which have SSE2
    // but not SSSE3, must never be handed the SSSE3 Base64 code, nor a system that keeps no
    // AVX state the AVX2 body code.
    for (const CpuRow& row : kCpuRows) {
        SCOPED_TRACE(row.cpu);
        EXPECT_STREQ(cpu_paths::NameOf(cpu_paths::PathFor(row.bits)), cpu_paths::NameOf(row.path));
    }
}
