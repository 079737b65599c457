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

#include "tests/support/bench_support.h"
#include "bench/label_phrases.h"
#include "decode/charsets.h"
#include "decode/header_stats.h"
#include "decode/label_reading.h"
#include "decode/latin_text.h"
#include "decode/message.h"
#include "decode/raw_charset.h"
#include "decode/scanner.h"
#include "decode/utf8.h"
#include "tests/support/word_encoders.h"

namespace {

using enum label_phrases::Slot;
using label_phrases::Data;
using label_phrases::Escaped;
using label_phrases::KindOfSet;
using label_phrases::kMaxWords;
using label_phrases::kSlotNames;
using label_phrases::Load;
using label_phrases::Phrase;
using label_phrases::SetKind;
using label_phrases::SourcesOf;

constexpr int kTargetFromWords = 3;
// The goals, and below them what the rule holds now (--check fails under a floor: a
// change that reads worse than today).
constexpr double kWrongLabelTarget = 0.99;  // right from three words, wrong labels
constexpr double kWrongLabelFloor = 0.89;
constexpr double kOneWordTarget = 0.80;  // right on one Cyrillic word, wrong labels
constexpr double kOneWordFloor = 0.78;
constexpr double kRawTarget = 0.999;        // right from three words, no label
constexpr double kLatinLabelTarget = 0.99;  // Cyrillic under Latin labels
constexpr double kShort1251Floor = 0.96;    // Windows-1251 of one or two words under them

struct Label {
    const char* name;
    int fits;  // the slot whose bytes it is the right label of
};
// Every Cyrillic or UTF-8 label, the Latin ones, then those of Greek and Hebrew.
const Label kLabels[] = {
    {"koi8-r", kInKoi8r},       {"koi8-u", kInKoi8u},      {"ibm866", kInCp866},
    {"iso-8859-5", kInIso},     {"windows-1251", kIn1251}, {"utf-8", kInUtf8},
    {"x-mac-cyrillic", kInMac}, {"iso-8859-1", kInLatin1}, {"windows-1252", kIn1252},
    {"iso-8859-15", kIn885915}, {"iso-8859-2", kIn88592},  {"windows-1250", kIn1250},
    {"iso-8859-7", kIn88597},   {"windows-1253", kIn1253}, {"iso-8859-8", kIn88598},
    {"windows-1255", kIn1255}};
constexpr int kCyrillicLabels = 7;
constexpr int kLatinLabels = 12;  // the Cyrillic ones and the Latin ones
constexpr int kAllLabels = sizeof kLabels / sizeof kLabels[0];
// Stands in a Key where no label was given. It is no index into kLabels and must be tested before
// it is used as one.
constexpr int kNoLabel = -1;

bool IsLatinLabel(int label) {
    return label >= kCyrillicLabels && label < kLatinLabels;
}

bool Fits(int label, int source) {
    // Russian text in KOI8-R is KOI8-U too; Latin-1 text is Windows-1252's.
    return kLabels[label].fits == source ||
           (source == kInKoi8r && kLabels[label].fits == kInKoi8u) ||
           (source == kInLatin1 && kLabels[label].fits == kIn1252);
}

// The labels a phrase of the set is sent under.
bool Tried(SetKind kind, int label, int source) {
    if (kind == SetKind::Script) {
        return Fits(label, source) || label == 5;
    }
    return label < kLatinLabels;
}

// Words puts the label into encoded words, Declared leaves the subject raw and names the charset
// in a Content-Type header, and None leaves it raw with no such header. The values index
// kKindNames and are stored in Key.
enum class Kind : int { Words, Declared, None };
const char* const kKindNames[] = {"encoded words labelled", "raw text, declared", "raw text"};

// The phrase's bytes as encoded words of at most 45 bytes each (a UTF-8 character is
// never cut), one space between them, as mailers write a long subject.
std::string Words(const std::string& bytes, const char* label, bool utf8) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        // 45 bytes make 15 groups of three, so 60 characters in base64.
        std::size_t n = std::min<std::size_t>(45, bytes.size() - i);
        // Steps back while the first byte after the cut is a continuation byte (10xxxxxx). In a
        // run of two-byte letters, byte 45 is the second half of the 23rd letter, so the word gets
        // 44 bytes. The flag follows the charset of the bytes, not the label, so a UTF-8 phrase
        // under a wrong label is cut at whole characters too.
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

constexpr DecoderSwitches kLatinOn{.ignoreCharset = true,
                                   .translate = true,
                                   .utf8 = true,
                                   .raw = false,
                                   .repairLabels = false,
                                   .latin = true};

// The bytes read in a registry row's charset, as a label selects it (while TranslateLatin
// is on, as the plug-in's defaults read them).
std::string Read(const std::string& bytes, const Charset& label) {
    const Charset& row = *ReadingOf(&label, kLatinOn);
    std::string out = bytes;
    out.resize(DecodedSizeFor(bytes.size(), false));
    auto* b = reinterpret_cast<unsigned char*>(out.data());
    if (row.kind == CharsetKind::Utf8) {
        out.resize(Utf8ToCp1251(b, bytes.size(), row.bestFit));
    } else if (row.kind == CharsetKind::Latin) {
        out.resize(LatinToCp1251(b, bytes.size(), row.upperHalf));
    } else {
        out.resize(bytes.size());
        if (row.table != nullptr) {
            for (char& c : out) {
                c = static_cast<char>(row.table[static_cast<unsigned char>(c)]);
            }
        }
    }
    return out;
}

// The row a label reads its text with while labels are repaired (KOI8-U's table for
// "koi8-r"), or null for a name the registry lacks.
const Charset* OwnRow(const char* label) {
    const Charset* row = FindCharsetByLabel(label, std::strlen(label));
    // Rows are compared by address, which works because a lookup returns the shared row object and
    // not a copy.
    return row == &kKoi8r ? &kKoi8u : row;
}

// The subject line as the header pass decodes it, the message read first.
std::string Decoded(const std::string& block, const std::string& subject, bool repair) {
    const DecoderSwitches on{.ignoreCharset = true,
                             .translate = true,
                             .utf8 = true,
                             .raw = true,
                             .repairLabels = repair,
                             .latin = true};
    const DecodeContext context = ReadMessage(on, HostHeaderBlock(block.c_str()));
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
    long broken = 0;          // right before, not now
    long cyrillic = 0;        // text of no Cyrillic that came out with Cyrillic letters
    long cyrillicBefore = 0;  // the same with labels taken at their word
    void Add(const Cell& c) {
        cyrillic += c.cyrillic;
        cyrillicBefore += c.cyrillicBefore;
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

// Kept for PrintMisses, up to the number asked for per row.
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

bool HoldsCyrillic(const std::string& text);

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
                const int labels = kind == Kind::None ? 1 : kAllLabels;
                for (int label = 0; label < labels; ++label) {
                    if (kind != Kind::None && !Tried(KindOfSet(data.sets[p.set]), label, source)) {
                        continue;
                    }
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
                    // Text that is no Cyrillic, sent in UTF-8 and read so, reads as written.
                    const bool asWritten = !p.cyrillic && source == kInUtf8 &&
                                           now == "Subject: " + Read(bytes, kUtf8) + "\n";
                    c.changed += now != labelled && !asWritten ? 1 : 0;
                    c.changedFromBefore += now != before ? 1 : 0;
                    c.rightBefore += before == want ? 1 : 0;
                    c.broken += before == want && now != want ? 1 : 0;
                    if (!p.cyrillic) {
                        c.cyrillic += HoldsCyrillic(now) ? 1 : 0;
                        c.cyrillicBefore += HoldsCyrillic(before) ? 1 : 0;
                    }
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
        // Uses find because the results are const; lengths without phrases add nothing to the sum.
        const auto it = r.cells.find({set, source, static_cast<int>(kind), label, w});
        if (it != r.cells.end()) {
            sum.Add(it->second);
        }
    }
    return sum;
}

// The smallest share right over the lengths from..to that were tried.
double WorstRight(const Results& r, int set, int source, Kind kind, int label, int from, int to) {
    // The starting value is also the answer when nothing was tried, so such a row cannot lower a
    // target. Taking the worst length keeps a good one from hiding a bad one: 90 of 100 at three
    // words and 100 of 100 at four give 0.90, not the 0.95 of both together.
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

// The three counts as "right/wrong/left", or "-" when nothing was tried, so that an empty column
// does not look like a failure.
std::string Rwl(const Cell& c) {
    if (c.tried == 0) {
        return "-";
    }
    // Three numbers of up to 20 characters, two slashes and the terminator take 63 bytes at most.
    char text[64];
    std::snprintf(text, sizeof text, "%ld/%ld/%ld", c.right, c.wrong, c.left);
    return text;
}

struct Targets {
    double worstWrongLabel = 1.0;  // right from three words, the worst length of any row
    long oneWordTried = 0;         // wrong labels, one Cyrillic word
    long oneWordRight = 0;
    double worstLatinLabel = 1.0;  // the same under Latin labels
    long short1251Tried = 0;       // Windows-1251 of one or two words under Latin labels
    long short1251Right = 0;
    long scriptsTried = 0;     // Greek and Hebrew under their own labels
    long scriptsCyrillic = 0;  // of them, turned into Cyrillic letters
    long scriptsCyrillicBefore = 0;
    long worseThanBefore = 0;        // rows right less often than before, at some length
    long worseMacLabel = 0;          // of them, under the label that was unknown before
    long rightLabelBroken = 0;       // right labels: right before, not now
    long latinChanged = 0;           // text that is no Cyrillic: otherwise than its label reads it
    long latinRightChanged = 0;      // of it, under its right label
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
        if (KindOfSet(data.sets[set]) != SetKind::Cyrillic) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], true)) {
            for (int label = 0; label < kLatinLabels; ++label) {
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
                if (!caps && more.tried > 0 && source != kInMac && !IsLatinLabel(label)) {
                    t->worstWrongLabel = std::min(t->worstWrongLabel, worst);
                }
                if (!caps && source != kInMac && !IsLatinLabel(label)) {
                    t->oneWordTried += one.tried;
                    t->oneWordRight += one.right;
                }
                // Cyrillic under a Latin label, the charsets mail is sent in.
                if (!caps && more.tried > 0 && IsLatinLabel(label) && source != kInMac &&
                    source != kInUtf8) {
                    t->worstLatinLabel = std::min(t->worstLatinLabel, worst);
                }
                if (!caps && IsLatinLabel(label) && source == kIn1251) {
                    t->short1251Tried += one.tried + two.tried;
                    t->short1251Right += one.right + two.right;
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
        if (KindOfSet(data.sets[set]) != SetKind::Cyrillic) {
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
        if (KindOfSet(data.sets[set]) != SetKind::Cyrillic) {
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
        "summed, every Latin label summed\n");
    std::printf("  %-20s %-18s %14s %14s %17s\n", "text", "label", "1", "2", "3-12");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (KindOfSet(data.sets[set]) != SetKind::Cyrillic) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], true)) {
            const struct {
                const char* name;
                Kind kind;
                bool fits;
                bool latin;  // the Latin labels, else the Cyrillic and UTF-8 ones
            } rows[] = {{"right, words", Kind::Words, true, false},
                        {"wrong, words", Kind::Words, false, false},
                        {"right, declared", Kind::Declared, true, false},
                        {"wrong, declared", Kind::Declared, false, false},
                        {"Latin, words", Kind::Words, false, true},
                        {"Latin, declared", Kind::Declared, false, true},
                        {"none", Kind::None, false, false}};
            for (const auto& row : rows) {
                Cell cells[3];
                const int from[] = {1, 2, kTargetFromWords};
                const int to[] = {1, 2, kMaxWords};
                for (int i = 0; i < 3; ++i) {
                    if (row.kind == Kind::None) {
                        cells[i] = Sum(r, set, source, row.kind, kNoLabel, from[i], to[i]);
                        continue;
                    }
                    for (int label = 0; label < kLatinLabels; ++label) {
                        if (Fits(label, source) == row.fits && IsLatinLabel(label) == row.latin) {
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
        "\nText of Latin scripts (twelve languages): tried, changed from the label's reading, "
        "and from before, under each label\n");
    std::printf("  %-22s", "text");
    for (int label = 0; label < kLatinLabels; ++label) {
        std::printf(" %15s", kLabels[label].name);
    }
    std::printf(" %15s\n", "raw, none");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (KindOfSet(data.sets[set]) != SetKind::Latin) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], false)) {
            for (const Kind kind : {Kind::Words, Kind::Declared}) {
                std::printf("  %-22s", (std::string(kSlotNames[source]) +
                                        (kind == Kind::Words ? " words" : " declared"))
                                           .c_str());
                for (int label = 0; label < kLatinLabels; ++label) {
                    const Cell c = Sum(r, set, source, kind, label, 1, kMaxWords);
                    std::printf(" %5ld %4ld %4ld", c.tried, c.changed, c.changedFromBefore);
                    if (source == kInUtf8 && kind == Kind::Declared) {
                        t->latinRawChanged += c.changedFromBefore;
                    } else if (Fits(label, source)) {
                        t->latinRightChanged += c.changed;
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

// A Windows-1251 Cyrillic letter in the text.
bool HoldsCyrillic(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xC0 || b == 0xA8 || b == 0xB8 || b == 0xAA || b == 0xBA || b == 0xB2 ||
               b == 0xB3 || b == 0xAF || b == 0xBF || b == 0xA5 || b == 0xB4;
    });
}

void PrintScripts(const Data& data, const Results& r, Targets* t) {
    std::printf(
        "\nGreek and Hebrew under their own labels: tried, turned into Cyrillic letters now, "
        "before\n");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (KindOfSet(data.sets[set]) != SetKind::Script) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], false)) {
            for (const Kind kind : {Kind::Words, Kind::Declared}) {
                for (int label = 0; label < kAllLabels; ++label) {
                    if (!Fits(label, source)) {
                        continue;
                    }
                    const Cell c = Sum(r, set, source, kind, label, 1, kMaxWords);
                    std::printf("  %-4s %-14s %-26s %6ld %6ld %6ld\n", data.sets[set].c_str(),
                                kSlotNames[source], kKindNames[static_cast<int>(kind)], c.tried,
                                c.cyrillic, c.cyrillicBefore);
                    t->scriptsTried += c.tried;
                    t->scriptsCyrillic += c.cyrillic;
                    t->scriptsCyrillicBefore += c.cyrillicBefore;
                }
            }
        }
    }
}

void PrintMisses(const Data& data, const Results& r) {
    for (const Miss& m : r.misses) {
        // The order of the names must follow that of Key; as all five parts are int, the compiler
        // would not notice a swap.
        const auto [set, source, kind, label, words] = m.key;
        std::printf("%s %s %s, %s %s, %d words: %s -> %s, want %s\n", m.left ? "left" : "wrong",
                    data.sets[set].c_str(), kSlotNames[source], kKindNames[kind],
                    label >= 0 ? kLabels[label].name : "", words, Escaped(m.subject).c_str(),
                    Escaped(m.out).c_str(), Escaped(m.want).c_str());
    }
}

// The sweep: the second opinion alone, on the statistics of each phrase as a label's
// text, under every Cyrillic, UTF-8 and Latin label.
const Charset* const kRows[] = {&kKoi8r,       &kKoi8u,       &kCp866, &kIso88595,
                                &kWindows1251, &kMacCyrillic, &kUtf8};

// Finds a row by address. Gives -1 for a row that is not listed, which callers must test before
// shifting by the index.
int RowIndex(const Charset* row) {
    for (int i = 0; i < 7; ++i) {
        if (kRows[i] == row) {
            return i;
        }
    }
    return -1;
}

constexpr int kLatinLabelCount = kLatinLabels - kCyrillicLabels;

struct Sample {
    RawTextStats stats;
    LatinTextStats latin[kLatinLabelCount];  // read in each Latin label's charset
    unsigned right;                          // bit per row of kRows: that reading makes the phrase
    int set;
    int words;
    int source;
    bool cyrillic;
    bool caps;
};

std::vector<Sample> Samples(const Data& data) {
    std::vector<Sample> samples;
    for (const Phrase& p : data.phrases) {
        const SetKind kind = KindOfSet(data.sets[p.set]);
        if (kind == SetKind::Script) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[p.set], p.cyrillic)) {
            if (!p.has[source]) {
                continue;
            }
            Sample o{};
            const std::string& bytes = p.bytes[source];
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
            AddRawText(o.stats, b, bytes.size());
            for (int l = 0; l < kLatinLabelCount; ++l) {
                const LatinReading* reading =
                    LatinReadingOf(*OwnRow(kLabels[kCyrillicLabels + l].name));
                AddLatinText(o.latin[l], *reading, b, bytes.size());
            }
            for (int i = 0; p.cyrillic && i < 7; ++i) {
                o.right |= Read(bytes, *kRows[i]) == p.cp1251 ? 1U << i : 0U;
            }
            o.set = p.set;
            o.words = p.words;
            o.source = source;
            o.cyrillic = p.cyrillic;
            o.caps = data.sets[p.set].find("caps") != std::string::npos;
            samples.push_back(o);
        }
    }
    return samples;
}

// What a rule does to the samples.
struct Outcome {
    long rightChanged = 0;     // right labels (Cyrillic and UTF-8) overruled
    long capsChanged = 0;      // of them, abbreviations
    long latinChanged = 0;     // Latin text under a Latin label made Cyrillic
    long latinOwnChanged = 0;  // of it, under its right label
    double wrongWorst = 1.0;   // wrong Cyrillic labels from three words: the worst cell
    double latinWorst = 1.0;   // Latin labels over Cyrillic from three words: the worst cell
    long oneTried = 0;         // wrong Cyrillic labels, one Cyrillic word
    long oneRight = 0;
    long twoTried = 0;
    long twoRight = 0;
    long short1251Tried = 0;  // Windows-1251 of one or two words under Latin labels
    long short1251Right = 0;
};

double Share(long right, long tried) {
    return tried > 0 ? static_cast<double>(right) / static_cast<double>(tried) : 1.0;
}

Outcome Evaluate(const std::vector<Sample>& samples, const LabelRule& rule) {
    Outcome out;
    // (set, source, label, words) -> tried, right: the cells of the targets from three words
    std::map<std::tuple<int, int, int, int>, std::pair<long, long>> cells;
    for (const Sample& o : samples) {
        for (int label = 0; label < kLatinLabels; ++label) {
            const Charset& own = *OwnRow(kLabels[label].name);
            const bool latin = IsLatinLabel(label);
            const Charset* reading =
                latin ? SecondOpinion(o.stats, o.latin[label - kCyrillicLabels], own, true, rule)
                      : SecondOpinion(o.stats, own, true, rule);
            if (!o.cyrillic) {
                // UTF-8 under a Latin label read as UTF-8 reads as it was written.
                if (latin && reading != &own && !(o.source == kInUtf8 && reading == &kUtf8)) {
                    ++out.latinChanged;
                    out.latinOwnChanged += Fits(label, o.source) ? 1 : 0;
                }
                continue;
            }
            const int index = RowIndex(reading);
            const bool right = index >= 0 && (o.right & (1U << index)) != 0;
            if (Fits(label, o.source)) {
                if (reading != &own) {
                    ++out.rightChanged;
                    out.capsChanged += o.caps ? 1 : 0;
                }
                continue;
            }
            if (latin && o.source == kIn1251 && !o.caps && o.words <= 2) {
                ++out.short1251Tried;
                out.short1251Right += right ? 1 : 0;
            }
            if (o.caps || o.source == kInMac) {
                continue;
            }
            if (!latin && o.words <= 2) {
                (o.words == 1 ? out.oneTried : out.twoTried) += 1;
                (o.words == 1 ? out.oneRight : out.twoRight) += right ? 1 : 0;
            }
            if (o.words >= kTargetFromWords && (!latin || o.source != kInUtf8)) {
                auto& cell = cells[{o.set, o.source, label, o.words}];
                ++cell.first;
                cell.second += right ? 1 : 0;
            }
        }
    }
    for (const auto& [key, cell] : cells) {
        double& worst = IsLatinLabel(std::get<2>(key)) ? out.latinWorst : out.wrongWorst;
        worst = std::min(worst, Share(cell.second, cell.first));
    }
    return out;
}

void PrintOutcomeHeader(const char* parameter) {
    std::printf("%8s %8s %6s %8s %8s %9s %9s %9s %9s %9s\n", parameter, "right", "caps", "Latin",
                "its own", "wrong >=3", "1 word", "2 words", "Latin >=3", "1251 1-2");
    std::printf("%8s %8s %6s %8s %8s %9s %9s %9s %9s %9s\n", "", "changed", "", "to Cyr.", "label",
                "worst", "right", "right", "worst", "right");
}

void PrintOutcome(int value, const Outcome& o, bool chosen) {
    std::printf("%8d %8ld %6ld %8ld %8ld %8.2f%% %8.2f%% %8.2f%% %8.2f%% %8.2f%%%s\n", value,
                o.rightChanged, o.capsChanged, o.latinChanged, o.latinOwnChanged,
                100.0 * o.wrongWorst, 100.0 * Share(o.oneRight, o.oneTried),
                100.0 * Share(o.twoRight, o.twoTried), 100.0 * o.latinWorst,
                100.0 * Share(o.short1251Right, o.short1251Tried), chosen ? "   <- the rule" : "");
}

// One parameter of the rule over the values tried, the others as they are: `set` puts
// a value into a rule, `get` reads the rule's own.
template <std::size_t N, typename Set, typename Get>
void SweepOne(const std::vector<Sample>& samples, const char* title, const char* parameter,
              const int (&values)[N], Set set, Get get) {
    std::printf("\nSweep of %s:\n", title);
    PrintOutcomeHeader(parameter);
    for (const int value : values) {
        LabelRule rule = kLabelRule;
        set(rule, value);
        PrintOutcome(value, Evaluate(samples, rule), value == static_cast<int>(get(kLabelRule)));
    }
}

// Each single-byte Cyrillic phrase of at most `maxWords` words, as raw text of each
// charset it is sent in (not UTF-8 nor Mac Cyrillic): f(phrase, source, its statistics).
template <typename F>
void ForRawPhrases(const Data& data, int maxWords, F f) {
    for (const Phrase& p : data.phrases) {
        if (!p.cyrillic || p.words > maxWords) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[p.set], true)) {
            if (!p.has[source] || source == kInUtf8 || source == kInMac) {
                continue;
            }
            RawTextStats stats{};
            AddRawText(stats, reinterpret_cast<const unsigned char*>(p.bytes[source].data()),
                       p.bytes[source].size());
            f(p, source, stats);
        }
    }
}

void Sweep(const Data& data) {
    const std::vector<Sample> samples = Samples(data);
    std::printf(
        "\nThe second opinion alone on each phrase's statistics as a label's text, %zu texts "
        "under %d labels. Right changed: right labels overruled (of them abbreviations); "
        "Latin to Cyr.: Latin text under a Latin label read as Cyrillic (of it under its own "
        "label); then the share right of wrong Cyrillic labels (the worst cell from three "
        "words, one and two words), of Cyrillic under Latin labels from three words (the "
        "worst cell) and of Windows-1251 of one or two words under them.\n",
        samples.size(), kLatinLabels);
    SweepOne(
        samples, "the margin (another reading's score above the label's own)", "margin",
        {0, 32, 64, 80, 96, 112, 128, 192}, [](LabelRule& r, int v) { r.margin = v; },
        [](const LabelRule& r) { return r.margin; });
    SweepOne(
        samples, "the twin margin (Windows-1251 against Mac Cyrillic, more letters)", "twin",
        {0, 16, 32, 64, 96}, [](LabelRule& r, int v) { r.twinMargin = v; },
        [](const LabelRule& r) { return r.twinMargin; });
    SweepOne(
        samples, "the margin over abbreviations (capitals only)", "caps",
        {96, 128, 192, 256, 320, 384, 512}, [](LabelRule& r, int v) { r.capsMargin = v; },
        [](const LabelRule& r) { return r.capsMargin; });
    SweepOne(
        samples, "the letters a word of abbreviations (on average)", "letters", {0, 3, 4, 5, 6},
        [](LabelRule& r, int v) { r.capsLetters = static_cast<std::uint32_t>(v); },
        [](const LabelRule& r) { return r.capsLetters; });
    SweepOne(
        samples, "the words of abbreviations", "words", {0, 1, 2, 3},
        [](LabelRule& r, int v) { r.capsWords = static_cast<std::uint32_t>(v); },
        [](const LabelRule& r) { return r.capsWords; });
    SweepOne(
        samples, "the evidence over a reading that is no text", "evidence", {-64, 0, 64, 128, 192},
        [](LabelRule& r, int v) { r.noTextEvidence = v; },
        [](const LabelRule& r) { return r.noTextEvidence; });
    SweepOne(
        samples, "the line of another reading (its score a pair)", "a pair",
        {-62, -58, -54, -50, -46}, [](LabelRule& r, int v) { r.clear.perPair = v; },
        [](const LabelRule& r) { return r.clear.perPair; });
    SweepOne(
        samples, "the Latin margin (a Cyrillic reading above the Latin model's score)", "margin",
        {0, 32, 48, 64, 96, 128, 192}, [](LabelRule& r, int v) { r.latin.margin = v; },
        [](const LabelRule& r) { return r.latin.margin; });
    SweepOne(
        samples, "the Latin rule's line (the Cyrillic reading's score a pair)", "a pair",
        {-70, -60, -50, -40, -30}, [](LabelRule& r, int v) { r.latin.perPair = v; },
        [](const LabelRule& r) { return r.latin.perPair; });
    SweepOne(
        samples, "the Latin rule's letters after letters", "letters", {0, 1, 2},
        [](LabelRule& r, int v) { r.latin.minLetterPairs = static_cast<std::uint32_t>(v); },
        [](const LabelRule& r) { return r.latin.minLetterPairs; });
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
        ForRawPhrases(data, 2, [&](const Phrase& p, int source, const RawTextStats& stats) {
            const RawReading answer = DetectRawCharset(stats, rule);
            if (source == kIn1251) {
                changed += answer != kNoReading ? 1 : 0;
            } else {
                ++tried;
                const Charset* row = RowOf(answer);
                right += row != nullptr && Read(p.bytes[source], *row) == p.cp1251 ? 1 : 0;
            }
        });
        std::printf("%8d %22ld %21.2f%%%s\n", lead, changed,
                    100.0 * static_cast<double>(right) / static_cast<double>(tried),
                    lead == kRepairedRawRule.shortLead ? "   <- the rule" : "");
    }
    // Raw text of up to three words whose Windows-1251 reading is abbreviations: how far
    // ahead another reading must be.
    std::printf(
        "\nSweep of the lead over abbreviations in Windows-1251 (raw text, no label, at most "
        "%u words):\n",
        kRepairedRawRule.capsWords);
    std::printf("%8s %22s %22s %22s\n", "lead", "abbreviations changed", "others right 3 words",
                "others lost (3 words)");
    for (const int lead : {0, 96, 128, 192, 256, 320}) {
        RawDetectRule rule = kRepairedRawRule;
        rule.capsLead = lead;
        long changed = 0;
        long tried = 0;
        long right = 0;
        long lost = 0;
        ForRawPhrases(data, 3, [&](const Phrase& p, int source, const RawTextStats& stats) {
            const bool caps = data.sets[p.set].find("caps") != std::string::npos;
            const RawReading answer = DetectRawCharset(stats, rule);
            if (source == kIn1251) {
                changed += caps && answer != kNoReading ? 1 : 0;
            } else if (!caps && p.words == 3) {
                ++tried;
                const Charset* row = RowOf(answer);
                const bool isRight = row != nullptr && Read(p.bytes[source], *row) == p.cp1251;
                right += isRight ? 1 : 0;
                const Charset* before = RowOf(DetectRawCharset(stats, kRawDetectRule));
                lost += !isRight && before != nullptr && Read(p.bytes[source], *before) == p.cp1251
                            ? 1
                            : 0;
            }
        });
        std::printf("%8d %22ld %21.2f%% %22ld%s\n", lead, changed,
                    100.0 * static_cast<double>(right) / static_cast<double>(tried), lost,
                    lead == kRepairedRawRule.capsLead ? "   <- the rule" : "");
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
    PrintScripts(data, results, &t);
    PrintSummary(data, results);
    if (misses > 0) {
        PrintMisses(data, results);
    }
    if (sweep) {
        Sweep(data);
    }
    const double rawShare =
        t.rawTried > 0 ? static_cast<double>(t.rawRight) / static_cast<double>(t.rawTried) : 1.0;
    const double short1251 = t.short1251Tried > 0 ? static_cast<double>(t.short1251Right) /
                                                        static_cast<double>(t.short1251Tried)
                                                  : 1.0;
    const double oneWord = t.oneWordTried > 0 ? static_cast<double>(t.oneWordRight) /
                                                    static_cast<double>(t.oneWordTried)
                                              : 1.0;
    // What must hold exactly, and the shares the rule reaches now.
    const bool exact = t.worseThanBefore == 0 && t.rightLabelBroken == 0 && t.latinChanged == 0 &&
                       t.latinRightChanged == 0 && t.shortWindows1251Wrong == 0 &&
                       rawShare >= kRawTarget && t.rawWrong == 0 &&
                       t.worstLatinLabel >= kLatinLabelTarget && t.scriptsCyrillic == 0;
    const bool held = t.worstWrongLabel >= kWrongLabelFloor && oneWord >= kOneWordFloor &&
                      short1251 >= kShort1251Floor;
    const bool met = exact && t.worstWrongLabel >= kWrongLabelTarget && oneWord >= kOneWordTarget &&
                     short1251 >= kLatinLabelTarget;
    const auto mark = [](bool ok) { return ok ? "" : "  (missed)"; };
    std::printf("\nTargets:\n");
    std::printf(
        "  wrong labels, from %d words: at least %.0f%% right at every length: worst %.2f%%%s\n",
        kTargetFromWords, 100.0 * kWrongLabelTarget, 100.0 * t.worstWrongLabel,
        mark(t.worstWrongLabel >= kWrongLabelTarget));
    std::printf("  wrong labels, one Cyrillic word: at least %.0f%% right: %.2f%%%s\n",
                100.0 * kOneWordTarget, 100.0 * oneWord, mark(oneWord >= kOneWordTarget));
    std::printf(
        "  Cyrillic under Latin labels, from %d words: at least %.0f%% right at every length: "
        "worst %.2f%%%s; Windows-1251 of one or two words: %.2f%%%s\n",
        kTargetFromWords, 100.0 * kLatinLabelTarget, 100.0 * t.worstLatinLabel,
        mark(t.worstLatinLabel >= kLatinLabelTarget), 100.0 * short1251,
        mark(short1251 >= kLatinLabelTarget));
    std::printf(
        "  no row right less often than before: %ld are (besides %ld under x-mac-cyrillic, a "
        "label unknown before)%s\n",
        t.worseThanBefore, t.worseMacLabel, mark(t.worseThanBefore == 0));
    std::printf("  right labels: none right before and not now: %ld are%s\n", t.rightLabelBroken,
                mark(t.rightLabelBroken == 0));
    std::printf(
        "  text of Latin scripts: read as its label reads it: %ld otherwise under its own label, "
        "%ld under others (raw UTF-8: %ld otherwise than before)%s\n",
        t.latinRightChanged, t.latinChanged, t.latinRawChanged,
        mark(t.latinRightChanged == 0 && t.latinChanged == 0));
    std::printf(
        "  Greek and Hebrew under their own labels: none turned into Cyrillic letters: %ld of "
        "%ld are (%ld before)%s\n",
        t.scriptsCyrillic, t.scriptsTried, t.scriptsCyrillicBefore, mark(t.scriptsCyrillic == 0));
    std::printf(
        "  no label: no Windows-1251 of one or two words changed: %ld are; from three words at "
        "least %.1f%% right (%.3f%%) and none wrong (%ld)%s\n",
        t.shortWindows1251Wrong, 100.0 * kRawTarget, 100.0 * rawShare, t.rawWrong,
        mark(t.shortWindows1251Wrong == 0 && rawShare >= kRawTarget && t.rawWrong == 0));
    std::printf(
        "  %s; held now: %s (wrong labels from %d words at least %.0f%%, on one word %.0f%%, "
        "Windows-1251 of one or two words under Latin labels %.0f%%, the rest exactly)\n",
        met ? "met" : "MISSED", exact && held ? "yes" : "NO", kTargetFromWords,
        100.0 * kWrongLabelFloor, 100.0 * kOneWordFloor, 100.0 * kShort1251Floor);
    return check && !(exact && held) ? 1 : 0;
}
