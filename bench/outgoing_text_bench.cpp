// What the outgoing labels take 8-bit text for, measured: how much Russian and Ukrainian
// Windows-1251 text reads as Windows-1251 Cyrillic (and so gets that label), and that
// German, French and Spanish Latin-1 and Windows-1252 text never does (it keeps its
// label), by phrase length and for whole paragraphs.
//
//   outgoing_text_bench PHRASES [--check]
//
// PHRASES is written by tools/make_outgoing_phrases.py. --check fails the run unless no
// Latin text and no UTF-8 is taken for Cyrillic at any length, and Windows-1251 text is
// from two words on at least 99% of the time and in paragraphs always.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/bench_support.h"
#include "decode/text_script.h"

namespace {

constexpr int kMaxWords = 12;
constexpr int kLengths = kMaxWords + 1;  // 1-12 words, and 0: a paragraph
constexpr int kScripts = 5;              // the TextScript values

struct Row {
    std::string name;
    std::string kind;  // cyrillic, latin or neither
    long count[kLengths][kScripts];
    long total[kLengths];
};

bool Load(const char* path, std::vector<Row>* rows) {
    const std::string data = bench::ReadFile(path);
    std::vector<bench::PhraseRowLine> head;
    std::size_t at =
        bench::ReadPhraseHead(data, path, "outgoing-phrases 1", "make_outgoing_phrases.py", &head);
    if (at == std::string::npos) {
        return false;
    }
    for (const bench::PhraseRowLine& line : head) {
        rows->push_back(Row{line.name, line.kind, {}, {}});
    }
    while (at + 6 <= data.size()) {
        const auto row = static_cast<unsigned char>(data[at]);
        const auto words = static_cast<unsigned char>(data[at + 1]);
        std::uint32_t length = 0;
        std::memcpy(&length, data.data() + at + 2, 4);  // little-endian, as x86 is
        at += 6;
        if (row >= rows->size() || words > kMaxWords || at + length > data.size()) {
            std::fprintf(stderr, "%s: bad record\n", path);
            return false;
        }
        TextEvidence e{};
        AddText(e, data.data() + at, length);
        Row& r = (*rows)[row];
        ++r.count[words][static_cast<int>(ScriptOf(e))];
        ++r.total[words];
        at += length;
    }
    return true;
}

double Share(const Row& r, int words, TextScript script) {
    return r.total[words] == 0
               ? 0.0
               : 100.0 * static_cast<double>(r.count[words][static_cast<int>(script)]) /
                     static_cast<double>(r.total[words]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: outgoing_text_bench PHRASES [--check]\n");
        return 2;
    }
    const bool check = argc > 2 && std::strcmp(argv[2], "--check") == 0;
    std::vector<Row> rows;
    if (!Load(argv[1], &rows)) {
        return 1;
    }
    static_assert(kScripts == static_cast<int>(TextScript::Other) + 1);
    std::printf(
        "Read as Windows-1251 Cyrillic, %% of inputs (the rest: too few letters to tell,"
        " in brackets, or not)\n");
    std::printf("%-20s %-9s", "text", "kind");
    for (int w = 1; w <= kMaxWords; ++w) {
        std::printf(" %6d", w);
    }
    std::printf("  paragraph\n");
    int broken = 0;
    for (const Row& r : rows) {
        std::printf("%-20s %-9s", r.name.c_str(), r.kind.c_str());
        for (int w = 1; w <= kLengths; ++w) {
            const int words = w % kLengths;  // the paragraphs last
            std::printf(" %6.1f", Share(r, words, TextScript::Cyrillic));
            const double cyrillic = Share(r, words, TextScript::Cyrillic);
            const bool never = r.kind != "cyrillic" && r.name.find("utf-8") != std::string::npos;
            if ((r.kind == "latin" || never) &&
                r.count[words][static_cast<int>(TextScript::Cyrillic)] > 0) {
                ++broken;
            }
            if (r.kind == "cyrillic" &&
                ((words >= 2 && cyrillic < 99.0) || (words == 0 && cyrillic < 100.0))) {
                ++broken;
            }
        }
        std::printf("   (1 word: %.1f%% too few letters)\n", Share(r, 1, TextScript::Unsure));
    }
    if (check && broken > 0) {
        std::printf("%d cells miss their target\n", broken);
        return 1;
    }
    return 0;
}
