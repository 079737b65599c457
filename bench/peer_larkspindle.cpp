// Our decoder in the peer decoders' harness: DecodeEncodedWords on every corpus line,
// timed and printed by the harness's own BENCH rows. Then checks the output against
// the hash recorded in the test data and counts the heap allocations of one pass.
//   peer_larkspindle CORPUS
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/alloc_count.h"
#include "tests/support/bench_support.h"
#include "tests/support/code_paths.h"
#include "common.h"
#include "decode/scanner.h"
#include "translate/scan_modes.h"

namespace {

// The header pass's call: each line with its line feed and its length, translate-now
// and HTML on. Out: the total output length, which the pass needs to write the line.
std::size_t HeaderPass(const bench::Lines& lines, char* out, bool utf8) {
    const DecodeContext context = ReadMessage({true, true, utf8}, kNoHeaderBlock);
    std::size_t total = 0;
    const char* text = lines.text.c_str();
    for (std::size_t i = 0; i < lines.start.size(); ++i) {
        total += DecodeEncodedWords(context, kHeaderLineMode, text + lines.start[i],
                                    lines.length[i], out)
                     .length;
    }
    return total;
}

// The subject update's call: translated afterwards, no HTML escaping.
std::size_t SubjectMode(const bench::Lines& lines, char* out) {
    const DecodeContext context = ReadMessage({true, true, false}, kNoHeaderBlock);
    std::size_t total = 0;
    const char* text = lines.text.c_str();
    for (std::size_t i = 0; i < lines.start.size(); ++i) {
        total +=
            DecodeEncodedWords(context, kSubjectMode, text + lines.start[i], lines.length[i], out)
                .length;
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    corpus_t c = load_corpus(argc > 1 ? argv[1] : "corpus.txt");
    const cpu_paths::Path path = UsePathToTime();
    // The harness cut the lines at their line feeds; the header pass keeps them.
    std::string corpus;
    corpus.reserve(c.size);
    for (size_t i = 0; i < c.n; i++) {
        corpus.append(c.line[i], c.len[i]).push_back('\n');
    }
    const bench::Lines lines = bench::SplitLines(corpus);
    std::vector<char> buffer(3 * lines.longest + 1);
    char* const buf = buffer.data();

    BENCH("larkspindle DecodeEncodedWords", c, out = HeaderPass(lines, buf, false));
    BENCH("larkspindle DecodeEncodedWords sub", c, out = SubjectMode(lines, buf));
    // What TranslateUtf8 costs: the same call with the utf-8 words converted.
    BENCH("larkspindle DecodeEncodedWords u8", c, out = HeaderPass(lines, buf, true));

    // Every output line and its result, as the corpus hash test takes them.
    std::uint64_t hash = bench::kFnvStart;
    const std::size_t before = AllocationCount();
    const DecodeContext context = ReadMessage({true, true, false}, kNoHeaderBlock);
    for (std::size_t i = 0; i < lines.start.size(); ++i) {
        const ScanResult r = DecodeEncodedWords(
            context, kHeaderLineMode, lines.text.c_str() + lines.start[i], lines.length[i], buf);
        hash = bench::Fnv1a(hash, buf, r.length);
        const auto code = static_cast<unsigned char>(r.result);
        hash = bench::Fnv1a(hash, &code, 1);
    }
    std::size_t allocations = AllocationCount() - before;
    const std::size_t beforeUtf8 = AllocationCount();
    HeaderPass(lines, buf, true);
    allocations += AllocationCount() - beforeUtf8;
    const std::uint64_t recorded = bench::RecordedHash(LSP_HASHES, "corpus.header_pass");
    // Both passes: TranslateUtf8 off, then on.
    std::printf("%-34s lines=%zu allocations=%zu\n", "larkspindle heap allocations",
                lines.start.size(), allocations);
    std::printf("%-34s lines=%zu hash=%016llx recorded=%016llx %s\n", "larkspindle output hash",
                lines.start.size(), static_cast<unsigned long long>(hash),
                static_cast<unsigned long long>(recorded), hash == recorded ? "same" : "DIFFERENT");
    std::printf("%-34s path=%s\n", "larkspindle code path", cpu_paths::NameOf(path));
    return 0;
}
