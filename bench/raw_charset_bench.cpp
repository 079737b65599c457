// The raw-charset detector measured: how often it finds the charset of unlabelled
// Cyrillic phrases of 1-12 words, that it leaves Windows-1251, UTF-8, Latin text and
// random bytes alone, and how fast it gathers its statistics.
//
//   raw_charset_bench PHRASES CORPUS [--random=N] [--check] [--sweep] [--misses=N]
//                     [benchmark flags]
//
// PHRASES is written by tools/make_raw_phrases.py, CORPUS by tools/gen_corpus.py.
// Random inputs are made here (a fixed seed): N of each kind and length (default 1000).
// --check fails the run unless no text that must stay is changed and, from three words
// up, at least 99% of each charset's phrases come out right; --sweep tries a grid of
// rules and prints the best that change no such text, not even with less evidence
// asked for; --misses prints up to N phrases of each row that did not come out right.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/bench_support.h"
#include "decode/raw_charset.h"

namespace {

constexpr int kMaxWords = 12;
// The detector's answers.
constexpr RawReading kAnswers[] = {kNoReading, kReadKoi8r, kReadKoi8u, kReadCp866, kReadIso88595};
constexpr double kTarget = 0.99;
constexpr int kTargetFromWords = 3;
// The sweep keeps a rule only if it changes no text that must stay even when asked
// for this much less evidence (2 bits: four times likelier by chance).
constexpr int kSweepMargin = 16;
// Less strict than every rule the sweep tries: random inputs it leaves are only counted.
constexpr RawDetectRule kLoosest = {1, 32, -64, 0 - kSweepMargin};

enum class Kind {
    Convert,  // must become the expected Windows-1251 bytes
    Keep,     // must stay as it is
    Stress,   // should stay as it is; no target
};

struct Row {
    std::string name;
    Kind kind;
};

struct Record {
    int row;
    int words;
    RawTextStats stats;
    unsigned right;     // bit n: the answer RawReading(n) gives the expected text
    std::string input;  // of a phrase
    std::string shown;  // the expected text (Windows-1251), for --misses
};

std::string Converted(const std::string& input, RawReading reading) {
    const Charset* row = RowOf(reading);
    const unsigned char* table = row != nullptr ? row->table : nullptr;
    std::string out = input;
    if (table != nullptr) {
        for (char& c : out) {
            c = static_cast<char>(table[static_cast<unsigned char>(c)]);
        }
    }
    return out;
}

Record MakeRecord(int row, int words, const std::string& input, const std::string& expected) {
    Record r{row, words, {}, 0, input, expected};
    AddRawText(r.stats, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    for (const RawReading answer : kAnswers) {
        if (Converted(input, answer) == expected) {
            r.right |= 1U << answer;
        }
    }
    return r;
}

bool LoadPhrases(const char* path, std::vector<Row>* rows, std::vector<Record>* records) {
    const std::string data = bench::ReadFile(path);
    std::vector<bench::PhraseRowLine> head;
    std::size_t at =
        bench::ReadPhraseHead(data, path, "raw-phrases 1", "make_raw_phrases.py", &head);
    if (at == std::string::npos) {
        return false;
    }
    for (const bench::PhraseRowLine& line : head) {
        rows->push_back({line.name, line.kind == "convert" ? Kind::Convert : Kind::Keep});
    }
    while (at + 4 <= data.size()) {
        const int row = static_cast<unsigned char>(data[at]);
        const int words = static_cast<unsigned char>(data[at + 1]);
        const std::size_t length =
            static_cast<unsigned char>(data[at + 2]) |
            static_cast<std::size_t>(static_cast<unsigned char>(data[at + 3])) << 8;
        at += 4;
        if (row >= static_cast<int>(rows->size()) || words < 1 || words > kMaxWords) {
            std::fprintf(stderr, "%s: bad record\n", path);
            return false;
        }
        const std::size_t expected = (*rows)[row].kind == Kind::Convert ? length : 0;
        if (at + length + expected > data.size()) {
            std::fprintf(stderr, "%s: cut record\n", path);
            return false;
        }
        const std::string input = data.substr(at, length);
        records->push_back(
            MakeRecord(row, words, input, expected > 0 ? data.substr(at + length, length) : input));
        at += length + expected;
    }
    return true;
}

struct Cell {
    long tried = 0;
    long right = 0;
    long wrong = 0;      // changed, and not into the expected text
    long unchanged = 0;  // left as it was, where that is not the expected text
};

// Random inputs, seven bytes a word: any byte, bytes of 0x80 and above, and (no target)
// words of six letters of the Windows-1251 and KOI8 letter range 0xC0-0xFF between
// spaces; then each byte of 0x80 and above on its own. Those that no rule would change
// are only counted, in `left` ([row * kMaxWords + words - 1]).
void AddRandom(int perCell, std::vector<Row>* rows, std::vector<Record>* records,
               std::vector<Cell>* left) {
    std::mt19937_64 rng(20240611);
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"random bytes", Kind::Keep},
                 {"random high bytes", Kind::Keep},
                 {"random letters", Kind::Stress}};
    for (int kind = 0; kind < 3; ++kind) {
        const int row = static_cast<int>(rows->size());
        rows->push_back({kinds[kind].name, kinds[kind].kind});
        std::string text;
        for (int words = 1; words <= kMaxWords; ++words) {
            for (int i = 0; i < perCell; ++i) {
                text.assign(static_cast<std::size_t>(7 * words), ' ');
                for (std::size_t k = 0; k < text.size(); ++k) {
                    const auto b = static_cast<unsigned>(rng());
                    if (kind == 0) {
                        text[k] = static_cast<char>(b & 0xFF);
                    } else if (kind == 1) {
                        text[k] = static_cast<char>(0x80 | (b & 0x7F));
                    } else if (k % 7 != 6) {
                        text[k] = static_cast<char>(0xC0 | (b & 0x3F));
                    }
                }
                Record r = MakeRecord(row, words, text, text);
                if (DetectRawCharset(r.stats, kLoosest) != kNoReading) {
                    records->push_back(std::move(r));
                } else {
                    left->resize(rows->size() * kMaxWords);
                    Cell& c = (*left)[row * kMaxWords + words - 1];
                    ++c.tried;
                    ++c.right;
                }
            }
        }
    }
    const int row = static_cast<int>(rows->size());
    rows->push_back({"lone high byte", Kind::Keep});
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string text(1, static_cast<char>(b));
        records->push_back(MakeRecord(row, 1, text, text));
    }
}

struct Tally {
    std::vector<Cell> cells;  // [row * kMaxWords + words - 1]
    Cell& At(int row, int words) { return cells[row * kMaxWords + words - 1]; }
    Cell Total(int row) {
        Cell t;
        for (int w = 1; w <= kMaxWords; ++w) {
            const Cell& c = At(row, w);
            t.tried += c.tried;
            t.right += c.right;
            t.wrong += c.wrong;
            t.unchanged += c.unchanged;
        }
        return t;
    }
};

// The inputs: the records, and those only counted.
struct Inputs {
    std::vector<Record> records;
    std::vector<Cell> left;
};

Tally Count(const std::vector<Row>& rows, const Inputs& inputs, const RawDetectRule& rule) {
    const std::vector<Record>& records = inputs.records;
    Tally t;
    t.cells = inputs.left;
    t.cells.resize(rows.size() * kMaxWords);
    for (const Record& r : records) {
        const RawReading answer = DetectRawCharset(r.stats, rule);
        Cell& c = t.At(r.row, r.words);
        ++c.tried;
        if (r.right & (1U << static_cast<int>(answer))) {
            ++c.right;
        } else if (answer == kNoReading) {
            ++c.unchanged;
        } else {
            ++c.wrong;
        }
    }
    return t;
}

// Over the rows that must stay: inputs and wrong ones; over the rows to convert: the
// smallest share right from kTargetFromWords words up, and the share right below it.
struct Summary {
    long keptTried = 0;
    long keptWrong = 0;
    double worstLong = 1.0;
    double shortRight = 0.0;
};

Summary Summarise(const std::vector<Row>& rows, Tally& t) {
    Summary s;
    long shortTried = 0;
    long shortRight = 0;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int w = 1; w <= kMaxWords; ++w) {
            const Cell& c = t.At(row, w);
            if (c.tried == 0) {
                continue;
            }
            if (rows[row].kind == Kind::Keep) {
                s.keptTried += c.tried;
                s.keptWrong += c.wrong;
            } else if (rows[row].kind == Kind::Stress) {
                continue;
            } else if (w >= kTargetFromWords) {
                s.worstLong = std::min(s.worstLong,
                                       static_cast<double>(c.right) / static_cast<double>(c.tried));
            } else {
                shortTried += c.tried;
                shortRight += c.right;
            }
        }
    }
    s.shortRight =
        shortTried > 0 ? static_cast<double>(shortRight) / static_cast<double>(shortTried) : 0.0;
    return s;
}

bool InGrid(const Row& row) {
    return row.kind == Kind::Convert || row.name.find("windows-1251") != std::string::npos;
}

void PrintTable(const std::vector<Row>& rows, const Inputs& inputs, Tally& t,
                const RawDetectRule& rule) {
    std::printf(
        "Raw charset detection, rule: letter pairs >= %u, lead >= %d, "
        "score >= %d a pair + %d\n",
        rule.minLetterPairs, rule.minLead, rule.perPair, rule.evidence);
    std::printf("\nRight / wrong / left unchanged, per phrase length (words) and charset\n");
    std::printf("(for Windows-1251, left unchanged is right)\n\n");
    std::printf("%5s", "words");
    for (const Row& row : rows) {
        if (InGrid(row)) {
            std::printf(" %16s", row.name.c_str());
        }
    }
    std::printf("\n");
    for (int w = 1; w <= kMaxWords; ++w) {
        std::printf("%5d", w);
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            if (InGrid(rows[row])) {
                const Cell& c = t.At(row, w);
                char cell[48];
                std::snprintf(cell, sizeof cell, "%ld/%ld/%ld", c.right, c.wrong, c.unchanged);
                std::printf(" %16s", cell);
            }
        }
        std::printf("\n");
    }
    std::printf("\nRight from %d words up, the worst length of each charset:\n", kTargetFromWords);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        if (rows[row].kind != Kind::Convert) {
            continue;
        }
        double worst = 1.0;
        for (int w = kTargetFromWords; w <= kMaxWords; ++w) {
            const Cell& c = t.At(row, w);
            if (c.tried > 0) {
                worst =
                    std::min(worst, static_cast<double>(c.right) / static_cast<double>(c.tried));
            }
        }
        std::printf("  %-18s %7.2f%%\n", rows[row].name.c_str(), 100.0 * worst);
    }
    // How near the text that must stay comes to being changed: the same rule asking for
    // less evidence.
    const int looser[] = {16, 32, 64};
    std::printf(
        "\nText that must stay as it is: tried, changed (wrong); changed if the rule "
        "asked for less evidence; changed by the rule while charset labels are repaired\n");
    std::printf("  %-18s %9s %7s", "", "tried", "wrong");
    for (const int by : looser) {
        std::printf("  %4d less", by);
    }
    std::printf("  %9s\n", "repaired");
    Tally repaired = Count(rows, inputs, kRepairedRawRule);
    Tally loose[3];
    for (int i = 0; i < 3; ++i) {
        RawDetectRule r = rule;
        r.evidence -= looser[i];
        loose[i] = Count(rows, inputs, r);
    }
    for (const Kind kind : {Kind::Keep, Kind::Stress}) {
        if (kind == Kind::Stress) {
            std::printf("No target (letters of 0xC0-0xFF at random, six a word):\n");
        }
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            if (rows[row].kind != kind) {
                continue;
            }
            const Cell total = t.Total(row);
            std::printf("  %-18s %9ld %7ld", rows[row].name.c_str(), total.tried, total.wrong);
            for (Tally& l : loose) {
                std::printf("  %9ld", l.Total(row).wrong);
            }
            std::printf("  %9ld\n", repaired.Total(row).wrong);
        }
    }
}

// How many single-byte inputs would pass for UTF-8 (the header pass asks that first).
void PrintUtf8Lookalikes(const std::vector<Row>& rows, const std::vector<Record>& records) {
    std::vector<long> tried(rows.size());
    std::vector<long> utf8(rows.size());
    for (const Record& r : records) {
        ++tried[r.row];
        utf8[r.row] += IsUtf8Text(r.stats) ? 1 : 0;
    }
    std::printf("\nValid UTF-8 with a multi-byte sequence (IsUtf8Text), of the phrases:\n");
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].name.find("random") == std::string::npos) {
            std::printf("  %-18s %7ld of %7ld\n", rows[row].name.c_str(), utf8[row], tried[row]);
        }
    }
}

void PrintMisses(const std::vector<Row>& rows, const std::vector<Record>& records, int limit) {
    std::vector<int> shown(rows.size());
    for (const Record& r : records) {
        const RawReading answer = DetectRawCharset(r.stats);
        if ((r.right & (1U << static_cast<int>(answer))) || shown[r.row] >= limit) {
            continue;
        }
        ++shown[r.row];
        const Charset* row = RowOf(answer);
        std::printf("miss %-16s %2d words -> %s [%s] scores", rows[r.row].name.c_str(), r.words,
                    row != nullptr ? row->names[0] : "unchanged", r.shown.c_str());
        for (const std::int32_t s : r.stats.score) {
            std::printf(" %d", s);
        }
        std::printf(" pairs %u\n", r.stats.pairs);
    }
}

void Sweep(const std::vector<Row>& rows, const Inputs& inputs) {
    struct Tried {
        RawDetectRule rule;
        Summary summary;
    };
    std::vector<Tried> good;
    int total = 0;
    for (const std::uint32_t letters : {1U, 2U, 3U, 4U}) {
        for (const int lead : {16, 32, 48, 64}) {
            for (const int perPair : {-64, -60, -58, -56, -54, -52, -48, -44}) {
                for (const int evidence : {96, 128, 144, 160, 176, 192, 208, 224, 256, 288}) {
                    ++total;
                    RawDetectRule rule{letters, lead, perPair, evidence - kSweepMargin};
                    Tally strict = Count(rows, inputs, rule);
                    if (Summarise(rows, strict).keptWrong > 0) {
                        continue;
                    }
                    rule.evidence = evidence;
                    Tally t = Count(rows, inputs, rule);
                    good.push_back({rule, Summarise(rows, t)});
                }
            }
        }
    }
    std::sort(good.begin(), good.end(), [](const Tried& a, const Tried& b) {
        return a.summary.worstLong != b.summary.worstLong
                   ? a.summary.worstLong > b.summary.worstLong
                   : a.summary.shortRight > b.summary.shortRight;
    });
    std::printf(
        "\nSweep: %d rules, %zu change no text that must stay, even asking for %d less "
        "evidence; the best:\n",
        total, good.size(), kSweepMargin);
    std::printf("%8s %6s %9s %9s %18s %18s\n", "letters", "lead", "per pair", "evidence",
                "worst right >=3", "right 1-2 words");
    for (std::size_t i = 0; i < good.size() && i < 20; ++i) {
        const Tried& g = good[i];
        std::printf("%8u %6d %9d %9d %17.2f%% %17.2f%%\n", g.rule.minLetterPairs, g.rule.minLead,
                    g.rule.perPair, g.rule.evidence, 100.0 * g.summary.worstLong,
                    100.0 * g.summary.shortRight);
    }
}

// Speed: AddRawText over header lines, one statistics value for all of them.
void GatherLines(benchmark::State& state, const bench::Lines& lines) {
    const auto* text = reinterpret_cast<const unsigned char*>(lines.text.data());
    for (auto _ : state) {
        RawTextStats stats{};
        for (std::size_t i = 0; i < lines.start.size(); ++i) {
            AddRawText(stats, text + lines.start[i], lines.length[i]);
        }
        benchmark::DoNotOptimize(DetectRawCharset(stats));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines.bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.start.size()));
}

// The baseline of the same run: each line copied, as the header pass copies it anyway.
void CopyLines(benchmark::State& state, const bench::Lines& lines) {
    std::vector<char> out(lines.longest + 1);
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.start.size(); ++i) {
            std::memcpy(out.data(), lines.text.data() + lines.start[i], lines.length[i]);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines.bytes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<const char*> files;
    bool check = false;
    bool sweep = false;
    int misses = 0;
    int randomPerCell = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--sweep") == 0) {
            sweep = true;
        } else if (std::strncmp(argv[i], "--misses=", 9) == 0) {
            misses = std::atoi(argv[i] + 9);
        } else if (std::strncmp(argv[i], "--random=", 9) == 0) {
            randomPerCell = std::atoi(argv[i] + 9);
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr,
                     "usage: raw_charset_bench PHRASES CORPUS [--random=N] [--check] "
                     "[--sweep] [--misses=N] [benchmark flags]\n");
        return 2;
    }
    std::vector<Row> rows;
    Inputs inputs;
    std::vector<Record>& records = inputs.records;
    if (!LoadPhrases(files[0], &rows, &records)) {
        return 1;
    }
    // Raw KOI8-R subject lines for the speed runs: the twelve-word KOI8-R phrases.
    std::string koi;
    const std::string koiRow = "ru koi8-r";
    for (const Record& r : records) {
        if (rows[r.row].name == koiRow && r.words == kMaxWords) {
            koi += "Subject: " + r.input + "\n";
        }
    }
    AddRandom(randomPerCell, &rows, &records, &inputs.left);

    Tally tally = Count(rows, inputs, kRawDetectRule);
    PrintTable(rows, inputs, tally, kRawDetectRule);
    PrintUtf8Lookalikes(rows, records);
    if (misses > 0) {
        PrintMisses(rows, records, misses);
    }
    if (sweep) {
        Sweep(rows, inputs);
    }
    const Summary summary = Summarise(rows, tally);
    const bool met = summary.keptWrong == 0 && summary.worstLong >= kTarget;
    std::printf(
        "\nTargets: no text that must stay changed (%ld of %ld), from %d words up at "
        "least %.0f%% right (worst %.2f%%): %s\n\n",
        summary.keptWrong, summary.keptTried, kTargetFromWords, 100.0 * kTarget,
        100.0 * summary.worstLong, met ? "met" : "MISSED");
    std::fflush(stdout);

    const std::string corpus = bench::ReadFile(files[1]);
    if (corpus.empty()) {
        std::fprintf(stderr, "cannot read %s\n", files[1]);
        return 1;
    }
    const bench::Lines corpusLines = bench::SplitLines(corpus);
    const bench::Lines koiLines = bench::SplitLines(koi);
    benchmark::RegisterBenchmark("AddRawText/corpus_lines", GatherLines, corpusLines);
    benchmark::RegisterBenchmark("memcpy/corpus_lines", CopyLines, corpusLines);
    benchmark::RegisterBenchmark("AddRawText/koi8r_subject_lines", GatherLines, koiLines);
    benchmark::RegisterBenchmark("memcpy/koi8r_subject_lines", CopyLines, koiLines);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return check && !met ? 1 : 0;
}
