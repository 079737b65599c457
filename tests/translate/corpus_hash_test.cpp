// Speed work must change no result: the scanner's output on the small header corpus
// and on generated tricky lines (under several option sets) and both translators' output files made
// from it hash to the values recorded in tests/data/corpus_hashes.txt before any optimisation, on
// every code path the CPU has (the scalar one and each vector one). The benchmark command checks
// the same hash for the header pass over the full corpus.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/bench_support.h"
#include "decode/cpu_paths.h"
#include "decode/scanner.h"
#include "tests/support/code_paths.h"
#include "tests/support/scan_helpers.h"
#include "tests/support/translate_files.h"

namespace {

const char kHashes[] = LSP_SOURCE_DIR "/tests/data/corpus_hashes.txt";

std::string Hex(std::uint64_t h) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string Recorded(const char* key) {
    const std::uint64_t h = bench::RecordedHash(kHashes, key);
    return h == 0 ? std::string("(none recorded)") : Hex(h);
}

const std::string& SmallCorpus() {
    static const std::string text = bench::ReadFile(LSP_SMALL_CORPUS);
    return text;
}

// The lines as one message: every line a header line (CR LF), with every tenth line
// folded before its last space and every 250 lines three lines run together into one
// longer than a line piece; then the empty line and a short body, so that every line
// reaches the header pass.
std::string CorpusMessage(const std::string& corpus) {
    std::string message;
    std::size_t n = 0;
    for (std::size_t from = 0; from < corpus.size(); ++n) {
        std::size_t lf = corpus.find('\n', from);
        lf = lf == std::string::npos ? corpus.size() : lf;
        std::string line = corpus.substr(from, lf - from);
        from = lf + 1;
        const std::size_t space = line.rfind(' ');
        if (n % 10 == 3 && space != std::string::npos && space > 0) {
            line.replace(space, 1, "\r\n\t");
        }
        message += line;
        message += n % 250 == 7 ? "" : "\r\n";
    }
    // No line of the header block may be the empty line that ends it (a line of no
    // tokens, or one a "=" CR LF token ends): such a line gets one space.
    for (std::size_t at = message.find("\r\n\r\n"); at != std::string::npos;
         at = message.find("\r\n\r\n", at)) {
        message.insert(at + 2, " ");
    }
    if (message.compare(0, 2, "\r\n") == 0) {
        message.insert(0, " ");
    }
    return message + "\r\nBody =?koi8-r?B?8tXT?= stays.\r\n\x1a\n";
}

// Header-like lines of random tokens, rich in what the corpus lacks: cut, broken and
// undecodable words, escapes of '<', control characters, soft line breaks, words
// labelled UNKNOWN, bytes above 0x7F. A fixed generator: the same lines every run.
std::string TrickyLines() {
    static const char* const kTokens[] = {"=?",
                                          "?=",
                                          "?",
                                          "=",
                                          "==",
                                          "Q?",
                                          "B?",
                                          "q?",
                                          "b?",
                                          "koi8-r?",
                                          "utf-8?",
                                          "UNKNOWN?",
                                          "=?koi8-r?B?",
                                          "=?KOI8-R?Q?",
                                          "=?utf-8?b?",
                                          "=?UNKNOWN?Q?",
                                          "=?windows-1251?q?",
                                          "=?iso-8859-1?Q?",
                                          "=?cp866?B?",
                                          "=?iso-8859-5?Q?",
                                          "=?x?X?",
                                          "=??Q?",
                                          "8sXT",
                                          "1A==",
                                          "PA==",
                                          "PDw8",
                                          "AAAA",
                                          "DQo=",
                                          "8tXT08vJyg==",
                                          "=3C",
                                          "=3c",
                                          "=00",
                                          "=0D",
                                          "=0A",
                                          "=F2",
                                          "=D5",
                                          "=\r\n",
                                          "_",
                                          " ",
                                          " ",
                                          "\t",
                                          "\r",
                                          "<",
                                          ">",
                                          "&",
                                          "abc",
                                          "Subject: ",
                                          "\x80",
                                          "\xf2\xd5",
                                          "\x7f",
                                          "\x01",
                                          "=X",
                                          "=4",
                                          "+/",
                                          "!",
                                          "?==?",
                                          "?=?="};
    std::uint32_t state = 20240501;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::string lines;
    for (int n = 0; n < 20000; ++n) {
        const std::uint32_t count = next() % 40;
        for (std::uint32_t i = 0; i < count; ++i) {
            lines += kTokens[next() % (sizeof kTokens / sizeof kTokens[0])];
        }
        lines += '\n';
    }
    return lines;
}

const char kRawHeaders[] = "Subject: x\r\nContent-Type: text/plain; charset=koi8-r\r\n";

class CorpusHashTest : public MessageFileTest {};

TEST_F(CorpusHashTest, TheSmallCorpusIsTheOneRecorded) {
    ASSERT_FALSE(SmallCorpus().empty()) << LSP_SMALL_CORPUS;
    EXPECT_EQ(Hex(bench::Fnv1a(bench::kFnvStart, SmallCorpus().data(), SmallCorpus().size())),
              Recorded("small.corpus"));
}

struct ScanCase {
    const char* key;
    DecodeMode mode;
    DecoderSwitches switches;
};

// Every output line and its result, each line passed with its line feed as the header
// pass passes it.
TEST_F(CorpusHashTest, ScannerOutputIsUnchanged) {
    const bench::Lines lines = bench::SplitLines(SmallCorpus() + TrickyLines());
    ASSERT_GT(lines.start.size(), 20000u);
    // The option sets as they were when the hashes were recorded: UTF-8 unknown.
    constexpr DecoderSwitches kAll{.ignoreCharset = true, .translate = true, .utf8 = false};
    constexpr DecoderSwitches kListedOnly{.ignoreCharset = false, .translate = true, .utf8 = false};
    constexpr DecoderSwitches kUntranslated{
        .ignoreCharset = true, .translate = false, .utf8 = false};
    constexpr DecoderSwitches kNone{.ignoreCharset = false, .translate = false, .utf8 = false};
    const ScanCase cases[] = {
        {"small.header_pass", kHeaderLineMode, kAll},
        {"small.subject", kSubjectMode, kAll},
        {"small.afterwards_html", ModeOf(false, true), kAll},
        {"small.now_plain", ModeOf(true, false), kAll},
        {"small.listed_only", kHeaderLineMode, kListedOnly},
        {"small.untranslated", kHeaderLineMode, kUntranslated},
        {"small.untranslated_after", kSubjectMode, kNone},
    };
    std::string out(DecodedSizeFor(lines.longest, true), '\0');
    for (const cpu_paths::Path path : PathsToRun()) {
        for (const ScanCase& c : cases) {
            cpu_paths::Use(path);
            SCOPED_TRACE(cpu_paths::NameOf(path));
            SCOPED_TRACE(c.key);
            // One context for all the lines, as in one translation.
            const DecodeContext context = ContextFor(c.switches, kRawHeaders);
            std::uint64_t h = bench::kFnvStart;
            for (const std::size_t start : lines.start) {
                const char* line = lines.text.c_str() + start;
                const ScanResult r = DecodeEncodedWords(
                    context, c.mode, line, std::char_traits<char>::length(line), out.data());
                h = bench::Fnv1a(h, out.c_str(), r.length);
                const auto code = static_cast<unsigned char>(r.result);
                h = bench::Fnv1a(h, &code, 1);
            }
            EXPECT_EQ(Hex(h), Recorded(c.key)) << c.key;
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

// Each corpus line against the text its generator meant it to read, from Python's codecs:
// the first line that differs is shown with both texts.
TEST(CorpusLines, EachDecodesToTheTextItsWordsCarry) {
    const bench::Lines lines = bench::SplitLines(SmallCorpus());
    const bench::Lines expected = bench::SplitLines(bench::ReadFile(LSP_SMALL_EXPECTED));
    ASSERT_EQ(lines.start.size(), 5000U);
    ASSERT_EQ(expected.start.size(), lines.start.size()) << LSP_SMALL_EXPECTED;
    // As the header pass decodes them with the options at their defaults.
    const DecodeContext context = ContextFor({true, true, true});
    std::string out(DecodedSizeFor(lines.longest, true), '\0');
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        for (std::size_t i = 0; i < lines.start.size(); ++i) {
            const char* line = lines.text.c_str() + lines.start[i];
            const ScanResult r =
                DecodeEncodedWords(context, kHeaderLineMode, line, lines.length[i], out.data());
            const std::string want(expected.text.c_str() + expected.start[i], expected.length[i]);
            if (std::string(out.data(), r.length) != want) {
                cpu_paths::Use(cpu_paths::Supported());
                FAIL() << cpu_paths::NameOf(path) << ", line " << i + 1 << ": "
                       << testing::PrintToString(std::string(line)) << "\n  decoded  "
                       << testing::PrintToString(std::string(out.data(), r.length))
                       << "\n  expected " << testing::PrintToString(want);
            }
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

TEST_F(CorpusHashTest, TranslatedFilesAreUnchanged) {
    const std::string in = Input(CorpusMessage(SmallCorpus() + TrickyLines()));
    const std::string out = Path("out.msg");
    struct FileCase {
        const char* key;
        std::int32_t translator;
        std::int32_t context;
        int combine;
        int repair;  // RepairCharsetLabels
        int latin;   // TranslateLatin
    };
    const FileCase cases[] = {
        // Both switched off: what the translators wrote before either was made.
        {"small.incoming", kIncomingTranslator, kContextIncoming, 0, 0, 0},
        {"small.incoming_joined", kIncomingTranslator, kContextIncoming, 1, 0, 0},
        {"small.outgoing", kOutgoingTranslator, kContextOutgoing, 0, 0, 0},
        // With labels repaired: the tricky lines' koi8-r words that decode to KOI8-U's
        // letters read so.
        {"small.incoming_repaired", kIncomingTranslator, kContextIncoming, 0, 1, 0},
        {"small.incoming_joined_repaired", kIncomingTranslator, kContextIncoming, 1, 1, 0},
        // With TranslateLatin: the tricky lines' iso-8859-1 words written best fit.
        {"small.incoming_latin", kIncomingTranslator, kContextIncoming, 0, 0, 1},
        {"small.incoming_joined_latin", kIncomingTranslator, kContextIncoming, 1, 0, 1},
        // Both, as by default.
        {"small.incoming_defaults", kIncomingTranslator, kContextIncoming, 0, 1, 1},
        {"small.incoming_joined_defaults", kIncomingTranslator, kContextIncoming, 1, 1, 1},
    };
    for (const cpu_paths::Path path : PathsToRun()) {
        for (const FileCase& c : cases) {
            cpu_paths::Use(path);
            SCOPED_TRACE(cpu_paths::NameOf(path));
            SetOption(kCombineMultiLines, c.combine);
            SetOption(kRepairCharsetLabels, c.repair);
            SetOption(kTranslateLatin, c.latin);
            const Translation t = Translate(c.translator, c.context, in, out);
            const auto code = static_cast<unsigned char>(t.result);
            const std::uint64_t h = bench::Fnv1a(
                bench::Fnv1a(bench::kFnvStart, t.output.data(), t.output.size()), &code, 1);
            EXPECT_EQ(Hex(h), Recorded(c.key)) << c.key;
            if (c.translator == kOutgoingTranslator) {
                // The stamp stands before the body: every line was a header line.
                const std::string message = ReadBytes(in);
                const std::string body = message.substr(message.find("\r\nBody =?") + 2);
                const std::string end = std::string(kPluginInfoLine) + "\r\n\r\n" + body;
                ASSERT_GT(t.output.size(), end.size());
                EXPECT_EQ(t.output.substr(t.output.size() - end.size()), end);
                EXPECT_EQ(t.output.find("\r\n\r\n"), t.output.size() - body.size() - 4);
            }
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
    ExpectInputUnchanged();
}

}  // namespace
