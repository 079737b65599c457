// Google Benchmark runs of the engine on the header corpus and two message files:
// the scanner as the header pass and the subject update call it, both decoders,
// byte translation, and the incoming and outgoing file passes.
//
//   engine_bench CORPUS HEADERS_MESSAGE BODY_MESSAGE [RAW_MESSAGE WORDS_MESSAGE]
//                [--workdir=DIR] [benchmark flags]
// RAW_MESSAGE and WORDS_MESSAGE hold the same text, raw in KOI8-R and as encoded words.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/bench_support.h"
#include "tests/support/code_paths.h"
#include "decode/charsets.h"
#include "decode/word_decoders.h"
#include "decode/scanner.h"
#include "translate/scan_modes.h"
#include "translate/translators.h"
#include "host/exports.h"
#include "settings/options.h"

namespace {

// An encoded word by position only: the pointers lead into the text of the bench::Lines it was
// found in, so that text must stay unmoved and unchanged for as long as the word is used. A null
// table marks a word whose charset gave none.
struct Word {
    const char* text;  // first character of the encoded text
    // Counts the closing "?=" where the word has one; otherwise it runs to the end of the line.
    std::size_t length;
    const unsigned char* table;
    const char* lineEnd;  // the line's terminator, as the scanner tells the decoders
};

// The encoded words of every line whose charset and encoding the scanner knows,
// split by encoding.
void FindWords(const bench::Lines& lines, std::vector<Word>* q, std::vector<Word>* b) {
    const char* text = lines.text.c_str();
    // The C string searches below stop at a NUL, so they stay within one line only where a NUL
    // ends it. Without one, a search would run on and collect the words of later lines again for
    // every earlier start.
    for (const std::size_t start : lines.start) {
        // The search resumes two characters after the "=?" just found, not after the whole word,
        // so a malformed start skipped by continue cannot hide a proper word behind it.
        for (const char* p = std::strstr(text + start, "=?"); p != nullptr;
             p = std::strstr(p + 2, "=?")) {
            const char* name = p + 2;
            const char* q1 = std::strchr(name, '?');
            // The encoding must be a single character between two question marks. The test for NUL
            // comes before q1[2] is read, since a line ending in that question mark has nothing
            // valid beyond its terminator.
            if (q1 == nullptr || q1[1] == '\0' || q1[2] != '?') {
                continue;
            }
            // The name is not terminated in the text, hence the explicit length. An unknown
            // charset does not drop the word: it is kept with a null table.
            const Charset* charset = FindCharset(name, static_cast<std::size_t>(q1 - name));
            const unsigned char* table = charset != nullptr ? charset->table : nullptr;
            const char* body = q1 + 3;
            // Searching from body, past the question mark after the encoding letter, keeps that
            // mark and a leading "=" from being taken for the end. In "=?koi8-r?Q?=C1?=" body is
            // "=C1?=", the end is found at offset 3 and the length is 5.
            const char* end = std::strstr(body, "?=");
            const std::size_t length =
                end != nullptr ? static_cast<std::size_t>(end - body) + 2 : std::strlen(body);
            // Clearing bit 0x20 folds lower case to upper: 'q' (0x71) becomes 'Q' (0x51), 'b'
            // becomes 'B'. Words with other letters go into neither list.
            const char letter = static_cast<char>(q1[1] & ~0x20);
            const char* const lineEnd = body + std::strlen(body);
            if (letter == 'Q') {
                q->push_back({body, length, table, lineEnd});
            } else if (letter == 'B') {
                b->push_back({body, length, table, lineEnd});
            }
        }
    }
}

// As the header pass calls the scanner: the line's length known, translate-now and
// HTML on; UTF-8 known as given.
void HeaderPassLines(benchmark::State& state, const bench::Lines& lines, bool utf8) {
    const DecodeContext context = ReadMessage({true, true, utf8}, kNoHeaderBlock);
    // One buffer, sized by the longest line and allocated before the timed loop, takes the output
    // of every line in turn. A longest line of 100 bytes gives 301 bytes here and 101 in
    // SubjectLines.
    std::vector<char> out(3 * lines.longest + 1);
    const char* text = lines.text.c_str();
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.start.size(); ++i) {
            benchmark::DoNotOptimize(DecodeEncodedWords(
                context, kHeaderLineMode, text + lines.start[i], lines.length[i], out.data()));
        }
        // Nothing reads the decoded text, so the compiler must be made to assume that memory is
        // observed; otherwise it could drop the writes being timed.
        benchmark::ClobberMemory();
    }
    // One iteration is a pass over the whole corpus, so the totals are iterations times corpus
    // size: 10 iterations over 3 lines count as 30 items.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines.bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.start.size()));
}

// As the subject update calls it: translated afterwards, no HTML escaping.
void SubjectLines(benchmark::State& state, const bench::Lines& lines) {
    const DecodeContext context = ReadMessage({true, true, false}, kNoHeaderBlock);
    std::vector<char> out(lines.longest + 1);
    const char* text = lines.text.c_str();
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.start.size(); ++i) {
            benchmark::DoNotOptimize(DecodeEncodedWords(
                context, kSubjectMode, text + lines.start[i], lines.length[i], out.data()));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines.bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.start.size()));
}

// Times one decoder without the scanner's search for words. Both decoders share this body, so
// their figures differ only by the decoder and its list of words.
void DecodeWords(benchmark::State& state, const std::vector<Word>& words, WordDecoder decode) {
    std::size_t bytes = 0;
    std::size_t longest = 0;
    for (const Word& w : words) {
        bytes += w.length;
        longest = w.length > longest ? w.length : longest;
    }
    std::vector<char> out(longest + 1);
    for (auto _ : state) {
        for (const Word& w : words) {
            // Built anew for each word, so that nothing the decoder stored for one word reaches
            // the next. The line end goes in with it, as it may lie well beyond the word's own
            // length.
            WordEnd end{nullptr, nullptr, false, false, w.lineEnd};
            benchmark::DoNotOptimize(decode(w.text, out.data(), w.table, &end));
            benchmark::DoNotOptimize(end.out);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}

// The text is taken by value because the translation needs a writable buffer: the copy is made
// before the timed loop, and the one kept by the registered benchmark stays as it was. The
// iterations share this buffer without refilling it. The charset must not be null.
void Translate(benchmark::State& state, std::string text, const Charset* charset) {
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslateBytes(bytes, *charset, text.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void TranslateFile(benchmark::State& state, bench::Translation& t) {
    for (auto _ : state) {
        // A new output file each time, as the host's translation writes one.
        state.PauseTiming();
        // The result is ignored, since a file that does not exist yet is no error here. The
        // removal stays outside the timing.
        std::remove(t.outputPath.c_str());
        state.ResumeTiming();
        const ResultCode r =
            ems_translate_file(nullptr, &t.translator, &t.input, 0, &t.output, &t.status);
        if (r != Ok) {
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            state.SkipWithError("ems_translate_file did not translate");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.inputBytes));
}

// Returns the value of the first argument of the form name=value. Requiring the '=' right after
// the name keeps a longer option with the same beginning from matching. An absent option and an
// empty value both give an empty string.
std::string OptionValue(int argc, char** argv, const char* name) {
    const std::size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
            return argv[i] + n + 1;
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the arguments are read: it takes the library's own flags out of argv and
    // lowers argc.
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("code path", cpu_paths::NameOf(UsePathToTime()));
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        // Leaves out --workdir, which OptionValue reads later, so options may stand before,
        // between or after the files.
        if (std::strncmp(argv[i], "--", 2) != 0) {
            files.push_back(argv[i]);
        }
    }
    // The last two files are compared with each other, so one without the other is refused.
    if (files.size() != 3 && files.size() != 5) {
        std::fprintf(stderr,
                     "usage: engine_bench CORPUS HEADERS_MESSAGE BODY_MESSAGE"
                     " [RAW_MESSAGE WORDS_MESSAGE] [--workdir=DIR]\n");
        return 2;
    }
    std::string workdir = OptionValue(argc, argv, "--workdir");
    workdir = workdir.empty() ? "." : workdir;
    ResetOptionsToDefaults();

    const std::string corpus = bench::ReadFile(files[0]);
    // An empty corpus is treated like an unreadable one.
    if (corpus.empty()) {
        std::fprintf(stderr, "engine_bench: cannot read %s\n", files[0]);
        return 1;
    }
    static const bench::Lines lines = bench::SplitLines(corpus);
    static std::vector<Word> qWords;
    static std::vector<Word> bWords;
    // Has to run before the registrations below, which copy their arguments: words added later
    // would not reach the benchmarks. The copied words still point into lines.
    FindWords(lines, &qWords, &bWords);

    benchmark::RegisterBenchmark("DecodeEncodedWords/header_pass", HeaderPassLines, lines, false);
    benchmark::RegisterBenchmark("DecodeEncodedWords/header_pass_utf8", HeaderPassLines, lines,
                                 true);
    benchmark::RegisterBenchmark("DecodeEncodedWords/subject", SubjectLines, lines);
    benchmark::RegisterBenchmark("DecodeQ/corpus_words", DecodeWords, qWords, DecodeQ);
    benchmark::RegisterBenchmark("DecodeB/corpus_words", DecodeWords, bWords, DecodeB);
    benchmark::RegisterBenchmark("TranslateBytes/koi8-r", Translate, corpus, &kKoi8r);
    benchmark::RegisterBenchmark("TranslateBytes/cp866", Translate, corpus, &kCp866);

    static bench::Translation headersIn;
    static bench::Translation bodyIn;
    static bench::Translation bodyOut;
    static bench::Translation rawIn;
    static bench::Translation wordsIn;
    const bool rawPair = files.size() == 5;
    // The body message is prepared twice, once for each translator, and each pass has its own
    // output name so that none overwrites another's. Testing rawPair first keeps files[3] and
    // files[4] from being read when only three files were given.
    if (!bench::PrepareTranslation(headersIn, files[1], workdir + "/headers.in.out",
                                   kIncomingTranslator) ||
        !bench::PrepareTranslation(bodyIn, files[2], workdir + "/body.in.out",
                                   kIncomingTranslator) ||
        !bench::PrepareTranslation(bodyOut, files[2], workdir + "/body.out.out",
                                   kOutgoingTranslator) ||
        (rawPair && (!bench::PrepareTranslation(rawIn, files[3], workdir + "/raw.in.out",
                                                kIncomingTranslator) ||
                     !bench::PrepareTranslation(wordsIn, files[4], workdir + "/words.in.out",
                                                kIncomingTranslator)))) {
        std::fprintf(stderr, "engine_bench: cannot read the message files\n");
        return 1;
    }
    std::vector<bench::Translation*> passes = {&headersIn, &bodyIn, &bodyOut};
    if (rawPair) {
        passes.push_back(&rawIn);
        passes.push_back(&wordsIn);
    }
    // A pass that does not translate would time a failure: check each once.
    for (bench::Translation* t : passes) {
        // The output left by this check is removed by TranslateFile before its first timed
        // translation.
        if (ems_translate_file(nullptr, &t->translator, &t->input, 0, &t->output, &t->status) !=
            Ok) {
            std::fprintf(stderr, "engine_bench: %s was not translated\n", t->inputPath.c_str());
            return 1;
        }
    }
    // std::ref makes the benchmark work on the Translation prepared above; without it the
    // registration would store a copy, which could not bind to TranslateFile's non-const
    // reference.
    benchmark::RegisterBenchmark("TranslateIncoming/headers_message", TranslateFile,
                                 std::ref(headersIn))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TranslateIncoming/body_message", TranslateFile, std::ref(bodyIn))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StampOutgoing/body_message", TranslateFile, std::ref(bodyOut))
        ->Unit(benchmark::kMillisecond);
    if (rawPair) {
        benchmark::RegisterBenchmark("TranslateIncoming/raw_koi8r_message", TranslateFile,
                                     std::ref(rawIn))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("TranslateIncoming/koi8r_words_message", TranslateFile,
                                     std::ref(wordsIn))
            ->Unit(benchmark::kMillisecond);
    }

    // Registration only stored the benchmarks; they run here, limited to those the library's
    // filter flag selects.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
