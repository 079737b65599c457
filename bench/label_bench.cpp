// The second opinion on charset labels measured: phrases of prose the letter model never
// read, in every Cyrillic charset, sent as the subject of a message under each label a
// mailer may give them (the right one, every wrong Cyrillic or UTF-8 one, a declared
// charset over raw text, none) and read as the header pass reads them, with the labels
// repaired and as before. Right: the subject comes out as the phrase in Windows-1251;
// left: as the label reads it (raw text without one: as it came); wrong: any other way.
//
//   label_bench PHRASES [--limit=N] [--check] [--sweep] [--misses=N]
//
// PHRASES is written by tools/make_label_phrases.py. --limit takes the first N phrases
// of each length only; --check fails the run unless the targets below are met; --sweep
// weighs the margins (and the short-text lead of the raw detector) the rule may take;
// --misses prints up to N subjects of each row that did not come out right.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_support.h"
#include "bench/label_phrases.h"
#include "decode/charsets.h"
#include "decode/header_stats.h"
#include "decode/message.h"
#include "decode/raw_charset.h"
#include "decode/scanner.h"
#include "decode/utf8.h"
#include "tests/fuzz/word_encoders.h"

namespace {

using enum label_phrases::Slot;
using label_phrases::Data;
using label_phrases::Escaped;
using label_phrases::kMaxWords;
using label_phrases::kSlotNames;
using label_phrases::Load;
using label_phrases::Phrase;
using label_phrases::SourcesOf;

constexpr int kTargetFromWords = 3;
constexpr double kWrongLabelTarget = 0.95;  // right from three words, wrong labels
constexpr double kRawTarget = 0.999;        // right from three words, no label

struct Label {
    const char* name;
    int fits;  // the slot whose bytes it is the right label of
};
// Every Cyrillic or UTF-8 label, then the Latin ones (for the text that is no Cyrillic).
const Label kLabels[] = {
    {"koi8-r", kInKoi8r},       {"koi8-u", kInKoi8u},      {"ibm866", kInCp866},
    {"iso-8859-5", kInIso},     {"windows-1251", kIn1251}, {"utf-8", kInUtf8},
    {"x-mac-cyrillic", kInMac}, {"iso-8859-1", kInLatin1}, {"windows-1252", kIn1252}};
constexpr int kCyrillicLabels = 7;
constexpr int kNoLabel = -1;

bool Fits(int label, int source) {
    // Russian text in KOI8-R is KOI8-U too.
    return kLabels[label].fits == source || (source == kInKoi8r && kLabels[label].fits == kInKoi8u);
}

enum class Kind : int { Words, Declared, None };
const char* const kKindNames[] = {"encoded words labelled", "raw text, declared", "raw text"};

// The phrase's bytes as encoded words of at most 45 bytes each (a UTF-8 character is
// never cut), one space between them, as mailers write a long subject.
std::string Words(const std::string& bytes, const char* label, bool utf8) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = std::min<std::size_t>(45, bytes.size() - i);
        while (utf8 && i + n < bytes.size() &&
               (static_cast<unsigned char>(bytes[i + n]) & 0xC0) == 0x80) {
            --n;
        }
        out += std::string(out.empty() ? "" : " ") + "=?" + label + "?B?" +
               EncodeB(bytes.substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

// The bytes read in a registry row's charset, as a label selects it.
std::string Read(const std::string& bytes, const Charset& row) {
    std::string out = bytes;
    auto* b = reinterpret_cast<unsigned char*>(out.data());
    if (row.kind == CharsetKind::Utf8) {
        out.resize(Utf8ToCp1251(b, out.size()));
    } else if (row.table != nullptr) {
        for (char& c : out) {
            c = static_cast<char>(row.table[static_cast<unsigned char>(c)]);
        }
    }
    return out;
}

// The row a label reads its text with while labels are repaired (KOI8-U's table for
// "koi8-r"), or null for a name the registry lacks.
const Charset* OwnRow(const char* label) {
    const Charset* row = FindCharsetByLabel(label, std::strlen(label));
    return row == &kKoi8r ? &kKoi8u : row;
}

// The subject line as the header pass decodes it, the message read first.
std::string Decoded(const std::string& block, const std::string& subject, bool repair) {
    const DecoderSwitches on{.ignoreCharset = true,
                             .translate = true,
                             .utf8 = true,
                             .raw = true,
                             .repairLabels = repair};
    HeaderStats stats = HeaderStatsFor(on);
    AddHeaderText(stats, block.data(), block.size());
    const DecodeContext context = ReadMessage(on, block.c_str(), stats);
    const std::string line = "Subject: " + subject + "\n";
    std::string out(DecodedSizeFor(line.size(), false), '\0');
    const ScanResult r = DecodeEncodedWords(context, {WordTranslation::DecodedBytes, nullptr},
                                            line.c_str(), line.size(), out.data());
    out.resize(r.length);
    return out;
}

struct Cell {
    long tried = 0;
    long right = 0;
    long wrong = 0;
    long left = 0;
    long rightBefore = 0;  // right with labels taken at their word, as before
    long changed = 0;      // otherwise than the label reads it
    long changedFromBefore = 0;
    long broken = 0;  // right before, not now
    void Add(const Cell& c) {
        tried += c.tried;
        right += c.right;
        wrong += c.wrong;
        left += c.left;
        rightBefore += c.rightBefore;
        changed += c.changed;
        changedFromBefore += c.changedFromBefore;
        broken += c.broken;
    }
};

// set, source slot, kind, label (kNoLabel for none), words
using Key = std::tuple<int, int, int, int, int>;

struct Miss {
    Key key;
    std::string subject;
    std::string out;
    std::string want;
    bool left;  // as the label reads it, else wrong
};

struct Results {
    std::map<Key, Cell> cells;
    std::vector<Miss> misses;
};

Results Measure(const Data& data, int misses) {
    Results results;
    std::map<std::tuple<int, int, int, int>, int> shown;
    for (const Phrase& p : data.phrases) {
        for (const int source : SourcesOf(data.sets[p.set], p.cyrillic)) {
            if (!p.has[source]) {
                continue;
            }
            const std::string& bytes = p.bytes[source];
            for (const Kind kind : {Kind::Words, Kind::Declared, Kind::None}) {
                const int labels = kind == Kind::None ? 1 : p.cyrillic ? kCyrillicLabels : 9;
                for (int label = 0; label < labels; ++label) {
                    const int l = kind == Kind::None ? kNoLabel : label;
                    const std::string subject =
                        kind == Kind::Words ? Words(bytes, kLabels[l].name, source == kInUtf8)
                                            : bytes;
                    std::string block = "From: a@b.example\r\nSubject: " + subject + "\r\n";
                    if (kind == Kind::Declared) {
                        block += std::string("Content-Type: text/plain; charset=") +
                                 kLabels[l].name + "\r\n";
                    }
                    const std::string now = Decoded(block, subject, true);
                    const std::string before = Decoded(block, subject, false);
                    const std::string want = p.cyrillic ? "Subject: " + p.cp1251 + "\n" : before;
                    const Charset* own = l == kNoLabel ? nullptr : OwnRow(kLabels[l].name);
                    // As the label says; valid UTF-8 came first over a declared charset.
                    RawTextStats raw{};
                    AddRawText(raw, reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size());
                    const Charset* reads = kind == Kind::Declared && IsUtf8Text(raw) ? &kUtf8 : own;
                    const std::string labelled = reads != nullptr
                                                     ? "Subject: " + Read(bytes, *reads) + "\n"
                                                 : l == kNoLabel ? "Subject: " + bytes + "\n"
                                                                 : before;
                    Cell& c = results.cells[{p.set, source, static_cast<int>(kind), l, p.words}];
                    ++c.tried;
                    c.changed += now != labelled ? 1 : 0;
                    c.changedFromBefore += now != before ? 1 : 0;
                    c.rightBefore += before == want ? 1 : 0;
                    c.broken += before == want && now != want ? 1 : 0;
                    if (now == want) {
                        ++c.right;
                    } else if (now == labelled) {
                        ++c.left;
                    } else {
                        ++c.wrong;
                    }
                    int& n = shown[{p.set, source, static_cast<int>(kind), l}];
                    if (now != want && n < misses) {
                        ++n;
                        results.misses.push_back(
                            {{p.set, source, static_cast<int>(kind), l, p.words},
                             subject,
                             now,
                             want,
                             now == labelled});
                    }
                }
            }
        }
    }
    return results;
}

// The cells of one row, summed over a range of lengths.
Cell Sum(const Results& r, int set, int source, Kind kind, int label, int from, int to) {
    Cell sum;
    for (int w = from; w <= to; ++w) {
        const auto it = r.cells.find({set, source, static_cast<int>(kind), label, w});
        if (it != r.cells.end()) {
            sum.Add(it->second);
        }
    }
    return sum;
}

// The smallest share right over the lengths from..to that were tried.
double WorstRight(const Results& r, int set, int source, Kind kind, int label, int from, int to) {
    double worst = 1.0;
    for (int w = from; w <= to; ++w) {
        const auto it = r.cells.find({set, source, static_cast<int>(kind), label, w});
        if (it != r.cells.end() && it->second.tried > 0) {
            worst = std::min(worst, static_cast<double>(it->second.right) /
                                        static_cast<double>(it->second.tried));
        }
    }
    return worst;
}

std::string Rwl(const Cell& c) {
    if (c.tried == 0) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%ld/%ld/%ld", c.right, c.wrong, c.left);
    return text;
}

struct Targets {
    double worstWrongLabel = 1.0;    // right from three words, the worst length of any row
    long worseThanBefore = 0;        // rows right less often than before, at some length
    long worseMacLabel = 0;          // of them, under the label that was unknown before
    long rightLabelBroken = 0;       // right labels: right before, not now
    long latinChanged = 0;           // text that is no Cyrillic: otherwise than its label reads it
    long latinRawChanged = 0;        // and raw UTF-8: otherwise than before
    long shortWindows1251Wrong = 0;  // no label, one or two words
    long rawTried = 0;               // no label, three words and more
    long rawRight = 0;
    long rawWrong = 0;
};

void PrintLabelled(const Data& data, const Results& r, Kind kind, Targets* t) {
    std::printf(
        "\n%s a wrong label: right / wrong / left by words; right before; the worst length from %d "
        "words\n",
        kKindNames[static_cast<int>(kind)], kTargetFromWords);
    std::printf("  %-22s %-15s %13s %13s %15s %9s %7s\n", "text", "label", "1", "2", "3-12",
                "before", "worst");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        const bool caps = data.sets[set].find("caps") != std::string::npos;
        const bool cyrillic = data.sets[set] != "de/fr";
        if (!cyrillic) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], true)) {
            for (int label = 0; label < kCyrillicLabels; ++label) {
                if (Fits(label, source)) {
                    continue;
                }
                const Cell one = Sum(r, set, source, kind, label, 1, 1);
                const Cell two = Sum(r, set, source, kind, label, 2, 2);
                const Cell more = Sum(r, set, source, kind, label, kTargetFromWords, kMaxWords);
                if (one.tried + two.tried + more.tried == 0) {
                    continue;
                }
                const double worst =
                    WorstRight(r, set, source, kind, label, kTargetFromWords, kMaxWords);
                char before[32];
                std::snprintf(before, sizeof before, "%ld", more.rightBefore);
                const bool worse = one.right < one.rightBefore || two.right < two.rightBefore ||
                                   more.right < more.rightBefore;
                std::printf("  %-22s %-15s %13s %13s %15s %9s %6.1f%%%s\n",
                            (data.sets[set] + " " + kSlotNames[source]).c_str(),
                            kLabels[label].name, Rwl(one).c_str(), Rwl(two).c_str(),
                            Rwl(more).c_str(), more.tried > 0 ? before : "-",
                            more.tried > 0 ? 100.0 * worst : 100.0,
                            worse ? "  worse than before" : "");
                // The target is for the charsets mail is sent in; Mac Cyrillic is measured
                // beside them.
                if (!caps && more.tried > 0 && source != kInMac) {
                    t->worstWrongLabel = std::min(t->worstWrongLabel, worst);
                }
                // Before, x-mac-cyrillic was a name the plug-in lacked: its words stayed
                // as they came, which Windows-1251 text reads right by chance.
                if (kLabels[label].fits == kInMac) {
                    t->worseMacLabel += worse ? 1 : 0;
                } else {
                    t->worseThanBefore += worse ? 1 : 0;
                }
            }
        }
    }
}

void PrintRightLabels(const Data& data, const Results& r, Targets* t) {
    std::printf(
        "\nThe right label: tried, not right, changed from before (words, then raw text "
        "declared so)\n");
    std::printf("  %-22s %20s %20s\n", "text", "encoded words", "raw text, declared");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (data.sets[set] == "de/fr") {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], true)) {
            Cell words;
            Cell declared;
            for (int label = 0; label < kCyrillicLabels; ++label) {
                if (Fits(label, source)) {
                    words.Add(Sum(r, set, source, Kind::Words, label, 1, kMaxWords));
                    declared.Add(Sum(r, set, source, Kind::Declared, label, 1, kMaxWords));
                }
            }
            char a[48];
            char b[48];
            // Changed from before: UTF-8 lookalikes no longer taken for UTF-8.
            std::snprintf(a, sizeof a, "%ld %ld %ld", words.tried, words.tried - words.right,
                          words.changedFromBefore);
            std::snprintf(b, sizeof b, "%ld %ld %ld", declared.tried,
                          declared.tried - declared.right, declared.changedFromBefore);
            std::printf("  %-22s %20s %20s\n", (data.sets[set] + " " + kSlotNames[source]).c_str(),
                        a, b);
            t->rightLabelBroken += words.broken + declared.broken;
        }
    }
}

void PrintNoLabel(const Data& data, const Results& r, Targets* t) {
    std::printf("\nRaw text, nothing declared: right / wrong / left by words; right before\n");
    std::printf("  %-22s %13s %13s %15s %9s %7s\n", "text", "1", "2", "3-12", "before", "worst");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (data.sets[set] == "de/fr") {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], true)) {
            const Cell one = Sum(r, set, source, Kind::None, kNoLabel, 1, 1);
            const Cell two = Sum(r, set, source, Kind::None, kNoLabel, 2, 2);
            const Cell more =
                Sum(r, set, source, Kind::None, kNoLabel, kTargetFromWords, kMaxWords);
            const double worst =
                WorstRight(r, set, source, Kind::None, kNoLabel, kTargetFromWords, kMaxWords);
            std::printf("  %-22s %13s %13s %15s %9ld %6.1f%%\n",
                        (data.sets[set] + " " + kSlotNames[source]).c_str(), Rwl(one).c_str(),
                        Rwl(two).c_str(), Rwl(more).c_str(), more.rightBefore, 100.0 * worst);
            if (source == kIn1251) {
                t->shortWindows1251Wrong += one.wrong + two.wrong;
            }
            if (data.sets[set].find("caps") == std::string::npos && source != kInMac) {
                t->rawTried += more.tried;
                t->rawRight += more.right;
                t->rawWrong += more.wrong;
            }
        }
    }
}

// Each charset's phrases under every wrong label summed, as words and declared, and
// without a label: the table in short.
void PrintSummary(const Data& data, const Results& r) {
    std::printf(
        "\nIn short: right / wrong / left by words, every wrong Cyrillic or UTF-8 label "
        "summed\n");
    std::printf("  %-20s %-18s %14s %14s %17s\n", "text", "label", "1", "2", "3-12");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (data.sets[set] == "de/fr") {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], true)) {
            const struct {
                const char* name;
                Kind kind;
                bool fits;
            } rows[] = {{"right, words", Kind::Words, true},
                        {"wrong, words", Kind::Words, false},
                        {"right, declared", Kind::Declared, true},
                        {"wrong, declared", Kind::Declared, false},
                        {"none", Kind::None, false}};
            for (const auto& row : rows) {
                Cell cells[3];
                const int from[] = {1, 2, kTargetFromWords};
                const int to[] = {1, 2, kMaxWords};
                for (int i = 0; i < 3; ++i) {
                    if (row.kind == Kind::None) {
                        cells[i] = Sum(r, set, source, row.kind, kNoLabel, from[i], to[i]);
                        continue;
                    }
                    for (int label = 0; label < kCyrillicLabels; ++label) {
                        if (Fits(label, source) == row.fits) {
                            cells[i].Add(Sum(r, set, source, row.kind, label, from[i], to[i]));
                        }
                    }
                }
                std::printf("  %-20s %-18s %14s %14s %17s\n",
                            (data.sets[set] + " " + kSlotNames[source]).c_str(), row.name,
                            Rwl(cells[0]).c_str(), Rwl(cells[1]).c_str(), Rwl(cells[2]).c_str());
            }
        }
    }
}

void PrintLatin(const Data& data, const Results& r, Targets* t) {
    std::printf(
        "\nText that is no Cyrillic (German, French): tried, changed from the label's reading, "
        "and from before, under each label\n");
    std::printf("  %-22s", "text");
    for (const Label& l : kLabels) {
        std::printf(" %15s", l.name);
    }
    std::printf(" %15s\n", "raw, none");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (data.sets[set] != "de/fr") {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], false)) {
            for (const Kind kind : {Kind::Words, Kind::Declared}) {
                std::printf("  %-22s", (std::string(kSlotNames[source]) +
                                        (kind == Kind::Words ? " words" : " declared"))
                                           .c_str());
                for (int label = 0; label < 9; ++label) {
                    const Cell c = Sum(r, set, source, kind, label, 1, kMaxWords);
                    std::printf(" %5ld %4ld %4ld", c.tried, c.changed, c.changedFromBefore);
                    if (source == kInUtf8 && kind == Kind::Declared) {
                        t->latinRawChanged += c.changedFromBefore;
                    } else {
                        t->latinChanged += c.changed;
                    }
                }
                const Cell none = Sum(r, set, source, Kind::None, kNoLabel, 1, kMaxWords);
                if (kind == Kind::Words) {
                    std::printf(" %5ld %4ld %4ld", none.tried, none.changedFromBefore,
                                none.changedFromBefore);
                    (source == kInUtf8 ? t->latinRawChanged : t->latinChanged) +=
                        none.changedFromBefore;
                }
                std::printf("\n");
            }
        }
    }
}

void PrintMisses(const Data& data, const Results& r) {
    for (const Miss& m : r.misses) {
        const auto [set, source, kind, label, words] = m.key;
        std::printf("%s %s %s, %s %s, %d words: %s -> %s, want %s\n", m.left ? "left" : "wrong",
                    data.sets[set].c_str(), kSlotNames[source], kKindNames[kind],
                    label >= 0 ? kLabels[label].name : "", words, Escaped(m.subject).c_str(),
                    Escaped(m.out).c_str(), Escaped(m.want).c_str());
    }
}

// The sweep: the second opinion alone, on the statistics of each phrase as a label's text.
struct Opinion {
    RawTextStats stats;
    const Charset* own;  // the row the label reads it with
    unsigned right;      // bit per row of kRows: that reading makes the phrase
    bool fits;           // the label is the right one
    bool counted;        // a wrong label from three words (a row of the target), not caps
    int words;
    int source;
    bool shortCp1251;  // raw text in Windows-1251 of one or two words
};

const Charset* const kRows[] = {&kKoi8r,       &kKoi8u,       &kCp866, &kIso88595,
                                &kWindows1251, &kMacCyrillic, &kUtf8};

int RowIndex(const Charset* row) {
    for (int i = 0; i < 7; ++i) {
        if (kRows[i] == row) {
            return i;
        }
    }
    return -1;
}

void Sweep(const Data& data) {
    std::vector<Opinion> opinions;
    for (const Phrase& p : data.phrases) {
        if (!p.cyrillic) {
            continue;
        }
        const bool caps = data.sets[p.set].find("caps") != std::string::npos;
        for (const int source : SourcesOf(data.sets[p.set], true)) {
            if (!p.has[source]) {
                continue;
            }
            Opinion o{};
            const std::string& bytes = p.bytes[source];
            AddRawText(o.stats, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            for (int i = 0; i < 7; ++i) {
                o.right |= Read(bytes, *kRows[i]) == p.cp1251 ? 1U << i : 0U;
            }
            o.words = p.words;
            o.source = source;
            for (int label = 0; label < kCyrillicLabels; ++label) {
                o.own = OwnRow(kLabels[label].name);
                o.fits = Fits(label, source);
                o.counted = !o.fits && !caps && p.words >= kTargetFromWords && source != kInMac;
                opinions.push_back(o);
            }
        }
    }
    std::printf(
        "\nSweep of the margin (the other reading's score above the label's own), %zu label "
        "cases:\n",
        opinions.size());
    std::printf("%8s %16s %18s %18s %18s\n", "margin", "right labels", "wrong labels >=3",
                "wrong ones >=3", "right 1-2 words");
    std::printf("%8s %16s %18s %18s %18s\n", "", "changed", "right", "", "(wrong labels)");
    for (const int margin : {0, 16, 32, 48, 64, 80, 96, 112, 128, 160, 192, 256}) {
        LabelRule rule = kLabelRule;
        rule.margin = margin;
        long changed = 0;
        long tried = 0;
        long right = 0;
        long wrong = 0;
        long shortTried = 0;
        long shortRight = 0;
        for (const Opinion& o : opinions) {
            const Charset* reading = SecondOpinion(o.stats, *o.own, true, rule);
            const int index = RowIndex(reading);
            const bool isRight = index >= 0 && (o.right & (1U << index)) != 0;
            if (o.fits) {
                changed += reading != o.own ? 1 : 0;
            } else if (o.counted) {
                ++tried;
                right += isRight ? 1 : 0;
                wrong += !isRight && reading != o.own ? 1 : 0;
            } else if (o.words < kTargetFromWords) {
                ++shortTried;
                shortRight += isRight ? 1 : 0;
            }
        }
        std::printf("%8d %16ld %17.2f%% %18ld %17.2f%%%s\n", margin, changed,
                    100.0 * static_cast<double>(right) / static_cast<double>(tried), wrong,
                    100.0 * static_cast<double>(shortRight) / static_cast<double>(shortTried),
                    margin == kLabelRule.margin ? "   <- the rule" : "");
    }
    std::printf("\nSweep of the twin margin (Windows-1251 against Mac Cyrillic):\n");
    std::printf("%8s %16s %26s %26s\n", "margin", "right labels", "windows-1251 under mac >=3",
                "mac under windows-1251 >=3");
    for (const int margin : {0, 8, 16, 24, 32, 48, 64, 96, 128}) {
        LabelRule rule = kLabelRule;
        rule.twinMargin = margin;
        long changed = 0;
        long tried[2] = {};
        long right[2] = {};
        for (const Opinion& o : opinions) {
            const Charset* reading = SecondOpinion(o.stats, *o.own, true, rule);
            const int index = RowIndex(reading);
            const bool isRight = index >= 0 && (o.right & (1U << index)) != 0;
            if (o.fits) {
                changed += reading != o.own ? 1 : 0;
            }
            const int which = o.source == kIn1251 && o.own == &kMacCyrillic  ? 0
                              : o.source == kInMac && o.own == &kWindows1251 ? 1
                                                                             : -1;
            if (which >= 0 && o.words >= kTargetFromWords) {
                ++tried[which];
                right[which] += isRight ? 1 : 0;
            }
        }
        std::printf("%8d %16ld %25.2f%% %25.2f%%%s\n", margin, changed,
                    100.0 * static_cast<double>(right[0]) / static_cast<double>(tried[0]),
                    100.0 * static_cast<double>(right[1]) / static_cast<double>(tried[1]),
                    margin == kLabelRule.twinMargin ? "   <- the rule" : "");
    }
    // Raw text of one or two words: how far ahead of Windows-1251 another reading must be.
    std::printf(
        "\nSweep of the short-text lead over Windows-1251 (raw text, no label, at most %u "
        "words):\n",
        kRepairedRawRule.shortWords);
    std::printf("%8s %22s %22s\n", "lead", "windows-1251 changed", "others right 1-2");
    for (const int lead : {0, 48, 64, 96, 128, 160, 192}) {
        RawDetectRule rule = kRepairedRawRule;
        rule.shortLead = lead;
        long changed = 0;
        long tried = 0;
        long right = 0;
        for (const Phrase& p : data.phrases) {
            if (!p.cyrillic || p.words > 2) {
                continue;
            }
            for (const int source : SourcesOf(data.sets[p.set], true)) {
                if (!p.has[source] || source == kInUtf8 || source == kInMac) {
                    continue;
                }
                RawTextStats stats{};
                AddRawText(stats, reinterpret_cast<const unsigned char*>(p.bytes[source].data()),
                           p.bytes[source].size());
                const RawCharset answer = DetectRawCharset(stats, rule);
                if (source == kIn1251) {
                    changed += answer != RawCharset::Unchanged ? 1 : 0;
                } else {
                    ++tried;
                    const Charset* row = CharsetOf(answer);
                    right += row != nullptr && Read(p.bytes[source], *row) == p.cp1251 ? 1 : 0;
                }
            }
        }
        std::printf("%8d %22ld %21.2f%%%s\n", lead, changed,
                    100.0 * static_cast<double>(right) / static_cast<double>(tried),
                    lead == kRepairedRawRule.shortLead ? "   <- the rule" : "");
    }
    // UTF-8 counted as UTF-8 without a label: UTF-8 phrases that are not, and single-byte
    // ones that are.
    std::printf("\nSweep of the UTF-8 evidence (valid UTF-8 without a label counts as UTF-8):\n");
    std::printf("%9s %18s %22s\n", "evidence", "UTF-8 not counted", "single-byte counted");
    for (const int evidence : {-96, -64, -48, -32, -16, 0, 32, 64}) {
        LabelRule rule = kLabelRule;
        rule.utf8.evidence = evidence;
        long missed = 0;
        long promoted = 0;
        for (const Phrase& p : data.phrases) {
            for (const int source : SourcesOf(data.sets[p.set], p.cyrillic)) {
                if (!p.has[source]) {
                    continue;
                }
                RawTextStats stats{};
                AddRawText(stats, reinterpret_cast<const unsigned char*>(p.bytes[source].data()),
                           p.bytes[source].size());
                const bool counted = Utf8Counts(stats, rule);
                if (source == kInUtf8) {
                    missed += IsUtf8Text(stats) && !counted ? 1 : 0;
                } else {
                    promoted += counted ? 1 : 0;
                }
            }
        }
        std::printf("%9d %18ld %22ld%s\n", evidence, missed, promoted,
                    evidence == kLabelRule.utf8.evidence ? "   <- the rule" : "");
    }
    // Single-byte phrases that are valid UTF-8 too, and of them those that still count as
    // UTF-8 (before, all did).
    long lookalikes = 0;
    long counted = 0;
    for (const Phrase& p : data.phrases) {
        for (const int source : SourcesOf(data.sets[p.set], p.cyrillic)) {
            if (!p.has[source] || source == kInUtf8) {
                continue;
            }
            RawTextStats stats{};
            AddRawText(stats, reinterpret_cast<const unsigned char*>(p.bytes[source].data()),
                       p.bytes[source].size());
            lookalikes += IsUtf8Text(stats) ? 1 : 0;
            counted += Utf8Counts(stats) ? 1 : 0;
        }
    }
    std::printf(
        "\nSingle-byte phrases that are valid UTF-8 too: %ld; of them counted as UTF-8: %ld\n",
        lookalikes, counted);
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = nullptr;
    int limit = 0;
    int misses = 0;
    bool check = false;
    bool sweep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--limit=", 8) == 0) {
            limit = std::atoi(argv[i] + 8);
        } else if (std::strncmp(argv[i], "--misses=", 9) == 0) {
            misses = std::atoi(argv[i] + 9);
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--sweep") == 0) {
            sweep = true;
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr) {
        std::fprintf(stderr,
                     "usage: label_bench PHRASES [--limit=N] [--check] [--sweep] [--misses=N]\n");
        return 2;
    }
    Data data;
    if (!Load(path, limit, &data)) {
        return 1;
    }
    std::printf(
        "Charset labels repaired: %zu phrases; rule: margin %d, another reading clear by "
        "letter pairs >= %u, lead >= %d, score >= %d a pair + %d\n",
        data.phrases.size(), kLabelRule.margin, kLabelRule.clear.minLetterPairs,
        kLabelRule.clear.minLead, kLabelRule.clear.perPair, kLabelRule.clear.evidence);
    const Results results = Measure(data, misses);
    Targets t;
    PrintLabelled(data, results, Kind::Words, &t);
    PrintLabelled(data, results, Kind::Declared, &t);
    PrintRightLabels(data, results, &t);
    PrintNoLabel(data, results, &t);
    PrintLatin(data, results, &t);
    PrintSummary(data, results);
    if (misses > 0) {
        PrintMisses(data, results);
    }
    if (sweep) {
        Sweep(data);
    }
    const double rawShare =
        t.rawTried > 0 ? static_cast<double>(t.rawRight) / static_cast<double>(t.rawTried) : 1.0;
    const bool met = t.worstWrongLabel >= kWrongLabelTarget && t.worseThanBefore == 0 &&
                     t.rightLabelBroken == 0 && t.latinChanged == 0 &&
                     t.shortWindows1251Wrong == 0 && rawShare >= kRawTarget && t.rawWrong == 0;
    std::printf(
        "\nTargets:\n"
        "  wrong labels, from %d words: at least %.0f%% right at every length: worst %.2f%%\n"
        "  no row right less often than before: %ld are (besides %ld under x-mac-cyrillic, "
        "a label unknown before)\n"
        "  right labels: none right before and not now: %ld are\n"
        "  text that is no Cyrillic: read as its label reads it: %ld otherwise (raw UTF-8: %ld "
        "otherwise than before)\n"
        "  no label: no Windows-1251 of one or two words changed: %ld are; from three words at "
        "least %.1f%% right (%.3f%%) and none wrong (%ld)\n"
        "  %s\n",
        kTargetFromWords, 100.0 * kWrongLabelTarget, 100.0 * t.worstWrongLabel, t.worseThanBefore,
        t.worseMacLabel, t.rightLabelBroken, t.latinChanged, t.latinRawChanged,
        t.shortWindows1251Wrong, 100.0 * kRawTarget, 100.0 * rawShare, t.rawWrong,
        met ? "met" : "MISSED");
    return check && !met ? 1 : 0;
}
