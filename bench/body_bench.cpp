// The charset of message bodies measured: phrases of prose the letter model never read
// (tools/make_label_phrases.py), in every Cyrillic charset, each sent as a body under the
// right label, every wrong Cyrillic or Latin one and none, and read as the body pass reads
// a text (ReadBodyStretch on the whole body). Right: the body comes out as the phrase in
// Windows-1251; left: as it came; wrong: any other way. Beside them, text that must stay as
// it is (Windows-1251 under every label, random bytes) and text that is no Cyrillic.
//
//   body_bench PHRASES [--limit=N] [--random=N] [--check] [--sweep] [--misses=N]
//
// --limit takes the first N phrases of each length only; --random the random bodies of
// each kind and label (default 2000); --check fails the run unless the targets below are
// met; --sweep weighs the rule's thresholds; --misses prints up to N bodies of each row
// that did not come out right.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/bench_support.h"
#include "bench/label_phrases.h"
#include "decode/body_charset.h"
#include "decode/body_text.h"
#include "decode/charsets.h"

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
constexpr double kTarget = 0.999;  // right from three words, every label situation

struct Label {
    const char* name;
    int fits;  // the slot whose bytes it is the right label of
    bool latin;
};
const Label kLabels[] = {
    {"koi8-r", kInKoi8r, false},       {"koi8-u", kInKoi8u, false},
    {"ibm866", kInCp866, false},       {"iso-8859-5", kInIso, false},
    {"windows-1251", kIn1251, false},  {"utf-8", kInUtf8, false},
    {"x-mac-cyrillic", kInMac, false}, {"iso-8859-1", kInLatin1, true},
    {"windows-1252", kIn1252, true},   {"iso-8859-2", -1, true},
};
constexpr int kLabelCount = static_cast<int>(std::size(kLabels));
constexpr int kNoLabel = kLabelCount;

bool Fits(int label, int source) {
    if (label == kNoLabel) {
        return false;
    }
    // Russian text in KOI8-R is KOI8-U too, and Latin-1 text windows-1252.
    const int fits = kLabels[label].fits;
    return fits == source || (source == kInKoi8r && fits == kInKoi8u) ||
           (source == kInLatin1 && fits == kIn1252);
}

// The situations of the table.
enum Situation : int { kRight, kWrongCyrillic, kWrongLatin, kNone, kSituations };
const char* const kSituationNames[kSituations] = {"right label", "wrong Cyrillic label",
                                                  "wrong Latin label", "no label"};

Situation SituationOf(int label, int source) {
    if (label == kNoLabel) {
        return kNone;
    }
    if (Fits(label, source)) {
        return kRight;
    }
    return kLabels[label].latin ? kWrongLatin : kWrongCyrillic;
}

BodyLabel LabelOf(int label) {
    if (label == kNoLabel) {
        return {BodyLabelKind::None, nullptr};
    }
    return BodyLabelOf(kLabels[label].name, std::strlen(kLabels[label].name), true);
}

// The defaults: TranslateBody, TranslateUtf8, RepairCharsetLabels, TranslateLatin on.
constexpr DecoderSwitches kOn{.ignoreCharset = false,
                              .translate = true,
                              .utf8 = true,
                              .raw = false,
                              .repairLabels = true,
                              .latin = true};

// A body as the pass reads it: the whole body one stretch. Sets *again when a second
// translation of the output would change it.
std::string Read(const std::string& body, const BodyLabel& label, const BodyRule& rule,
                 bool* again) {
    std::string room(kLongestByteFit * body.size() + 1, '\0');
    auto* out = reinterpret_cast<unsigned char*>(room.data());
    const StretchReading r =
        ReadBodyStretch(label, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                        true, kOn, out, rule);
    if (r.charset == nullptr) {
        *again = false;
        return body;
    }
    room.resize(r.written);
    std::string second(kLongestByteFit * room.size() + 1, '\0');
    const StretchReading s =
        ReadBodyStretch(label, reinterpret_cast<const unsigned char*>(room.data()), room.size(),
                        true, kOn, reinterpret_cast<unsigned char*>(second.data()), rule);
    *again = s.charset != nullptr;
    return room;
}

struct Cell {
    long tried = 0;
    long right = 0;
    long wrong = 0;
    long left = 0;
    long changed = 0;  // otherwise than it came
    long again = 0;    // a second translation changes it
    void Add(const Cell& c) {
        tried += c.tried;
        right += c.right;
        wrong += c.wrong;
        left += c.left;
        changed += c.changed;
        again += c.again;
    }
};

// set, source slot, situation, words
using Key = std::tuple<int, int, int, int>;

struct Results {
    std::map<Key, Cell> cells;
    std::vector<std::string> misses;
    long again = 0;
};

// The body translated by `charset`.
std::string Translated(const std::string& body, const Charset& charset) {
    std::string out(kLongestByteFit * body.size() + 1, '\0');
    out.resize(TranslateBodyText(charset, reinterpret_cast<const unsigned char*>(body.data()),
                                 body.size(), reinterpret_cast<unsigned char*>(out.data())));
    return out;
}

Results Measure(const Data& data, const BodyRule& rule, int misses) {
    Results results;
    std::map<std::tuple<int, int, int>, int> shown;
    for (const Phrase& p : data.phrases) {
        for (const int source : SourcesOf(data.sets[p.set], p.cyrillic)) {
            if (!p.has[source]) {
                continue;
            }
            const std::string body = p.bytes[source] + "\r\n";
            for (int label = 0; label <= kNoLabel; ++label) {
                bool again = false;
                const std::string out = Read(body, LabelOf(label), rule, &again);
                const Situation situation = SituationOf(label, source);
                // Text that is no Cyrillic: UTF-8 converted (best fit) under every label,
                // Latin text as a Latin label reads it, else as it came (Greek and Hebrew
                // under labels not theirs).
                std::string want = body;
                if (p.cyrillic) {
                    want = p.cp1251 + "\r\n";
                } else if (source == kInUtf8) {
                    want = Translated(body, kUtf8BestFit);
                } else if (label != kNoLabel && kLabels[label].latin &&
                           KindOfSet(data.sets[p.set]) == SetKind::Latin) {
                    want = Translated(body, *FindCharsetByLabel(kLabels[label].name,
                                                                std::strlen(kLabels[label].name)));
                }
                Cell& c = results.cells[{p.set, source, situation, p.words}];
                ++c.tried;
                c.changed += out != body ? 1 : 0;
                c.again += again ? 1 : 0;
                results.again += again ? 1 : 0;
                if (out == want) {
                    ++c.right;
                } else if (out == body) {
                    ++c.left;
                } else {
                    ++c.wrong;
                }
                int& n = shown[{p.set, source, situation}];
                if ((out != want || again) && n < misses) {
                    ++n;
                    results.misses.push_back(
                        std::string(out == body ? "left" : "wrong") + " " + data.sets[p.set] + " " +
                        kSlotNames[source] + " under " +
                        (label == kNoLabel ? "no label" : kLabels[label].name) + ", " +
                        std::to_string(p.words) + " words" + (again ? " (again)" : "") + ": " +
                        Escaped(body) + " -> " + Escaped(out));
                }
            }
        }
    }
    return results;
}

Cell Sum(const Results& r, int set, int source, int situation, int from, int to) {
    Cell sum;
    for (int w = from; w <= to; ++w) {
        const auto it = r.cells.find({set, source, situation, w});
        if (it != r.cells.end()) {
            sum.Add(it->second);
        }
    }
    return sum;
}

std::string Rwl(const Cell& c) {
    if (c.tried == 0) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%ld/%ld/%ld", c.right, c.wrong, c.left);
    return text;
}

double Share(long part, long whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 1.0;
}

// The share right from three words a row must reach: the target, but where the
// measurement shows why a row cannot, the floor it holds today (so that it cannot get
// worse unnoticed). Mac Cyrillic under its own label: where its bytes differ from
// Windows-1251's (capitals, я) the letters alone often cannot tell them apart («Я был»
// reads well either way) and Windows-1251 stays; under any other label or none it is
// never taken for Mac Cyrillic (no floor). Ukrainian KOI8-U and ISO-8859-5: every body left
// as it came is a date-format placeholder of one held-out manual («РРРРММДДггхх»), as in
// the header measurement (docs/RAW_HEADERS.md), under its label too: no reading makes text
// of it.
double Floor(const std::string& set, int source, int situation) {
    if (source == kInMac) {
        return situation == kRight ? 0.95 : 0.0;
    }
    if (set == "uk" && (source == kInKoi8u || source == kInIso)) {
        return 0.998;
    }
    // The phrase sets of every label, every script: Russian KOI8-R under wrong Cyrillic
    // labels leaves 36 of 19,990 as they came (short function words, «нас, а на», and held-out
    // text with Latin look-alike letters inside words), Bulgarian KOI8-U 43 of 14,586; Serbian
    // in KOI8-U and CP866, which lack its own letters, is drawn from few phrases (1,980 a
    // row). No reading is clearly ahead of Windows-1251 there: the floors they hold today.
    if (situation != kRight &&
        ((set == "ru" && source == kInKoi8r) || (set == "bg" && source == kInKoi8u))) {
        return 0.997;
    }
    if (set == "sr" && (source == kInKoi8u || source == kInCp866)) {
        return 0.995;
    }
    return kTarget;
}

struct Targets {
    long below = 0;           // rows below the target from three words
    long shortCp1251 = 0;     // Windows-1251 bodies of one or two words changed
    long cp1251Changed = 0;   // Windows-1251 bodies changed, any length
    long latinWrong = 0;      // Latin text read otherwise than its label reads it
    long scriptsChanged = 0;  // Greek and Hebrew otherwise (no target)
    long again = 0;
    long random = 0;  // random bodies changed
};

void PrintTable(const Data& data, const Results& r, Targets* t) {
    std::printf(
        "\nBodies: right / wrong / left by words, every label of the situation summed; the share "
        "right from %d words\n",
        kTargetFromWords);
    std::printf("  %-22s %-21s %13s %13s %17s %8s\n", "text", "label", "1", "2", "3-12", "right");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (KindOfSet(data.sets[set]) != SetKind::Cyrillic) {
            continue;
        }
        const bool caps = data.sets[set].find("caps") != std::string::npos;
        for (const int source : SourcesOf(data.sets[set], true)) {
            for (int situation = 0; situation < kSituations; ++situation) {
                const Cell one = Sum(r, set, source, situation, 1, 1);
                const Cell two = Sum(r, set, source, situation, 2, 2);
                const Cell more = Sum(r, set, source, situation, kTargetFromWords, kMaxWords);
                if (one.tried + two.tried + more.tried == 0) {
                    continue;
                }
                const double right = Share(more.right, more.tried);
                const bool below = more.tried > 0 && right < kTarget && !caps;
                const double floor = Floor(data.sets[set], source, situation);
                const bool waived = below && right >= floor;
                t->below += below && !waived ? 1 : 0;
                if (source == kIn1251) {
                    t->shortCp1251 += one.changed + two.changed;
                    t->cp1251Changed += one.changed + two.changed + more.changed;
                }
                std::printf("  %-22s %-21s %13s %13s %17s %7.2f%%%s\n",
                            (data.sets[set] + " " + kSlotNames[source]).c_str(),
                            kSituationNames[situation], Rwl(one).c_str(), Rwl(two).c_str(),
                            Rwl(more).c_str(), 100.0 * right,
                            !below   ? ""
                            : waived ? (floor > 0 ? "  below, at its floor" : "  below, no floor")
                                     : "  BELOW THE TARGET");
            }
        }
    }
}

void PrintLatin(const Data& data, const Results& r, Targets* t) {
    std::printf(
        "\nText that is no Cyrillic (Latin scripts, Greek, Hebrew): as its label reads it (UTF-8 "
        "converted, Latin text under a Latin label, else as it came) / otherwise / as it came\n");
    std::printf("  %-22s", "text");
    for (int situation = 0; situation < kSituations; ++situation) {
        std::printf(" %21s", kSituationNames[situation]);
    }
    std::printf("\n");
    for (int set = 0; set < static_cast<int>(data.sets.size()); ++set) {
        if (KindOfSet(data.sets[set]) == SetKind::Cyrillic) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[set], false)) {
            std::printf("  %-22s", (data.sets[set] + " " + kSlotNames[source]).c_str());
            for (int situation = 0; situation < kSituations; ++situation) {
                const Cell c = Sum(r, set, source, situation, 1, kMaxWords);
                std::printf(" %21s", Rwl(c).c_str());
                // Greek and Hebrew under labels not theirs: measured, no target (their
                // bytes read as Cyrillic letters in the mail client either way).
                if (KindOfSet(data.sets[set]) == SetKind::Latin) {
                    t->latinWrong += c.wrong;
                } else {
                    t->scriptsChanged += c.wrong;
                }
            }
            std::printf("\n");
        }
    }
}

// Random bodies under every label and none: none may change.
void Random(int count, Targets* t) {
    std::mt19937 rng(20261224);
    std::printf("\nRandom bodies (%d of each kind and label, 16-4096 bytes): changed\n", count);
    const char* const kinds[] = {"any byte", "bytes of 0x80 and above", "letters 0xC0-0xFF"};
    for (int kind = 0; kind < 3; ++kind) {
        long changed = 0;
        long again = 0;
        long byLabel[kNoLabel + 1] = {};
        for (int i = 0; i < count; ++i) {
            std::string body(16 + rng() % 4081, '\0');
            for (char& c : body) {
                const unsigned b = rng() & 0xFF;
                c = static_cast<char>(kind == 0 ? b : kind == 1 ? (b | 0x80) : (b | 0xC0));
            }
            if (kind == 2) {
                for (std::size_t k = 6; k < body.size(); k += 7) {
                    body[k] = ' ';
                }
            }
            for (int label = 0; label <= kNoLabel; ++label) {
                bool a = false;
                const bool c = Read(body, LabelOf(label), kBodyRule, &a) != body;
                changed += c ? 1 : 0;
                byLabel[label] += c ? 1 : 0;
                again += a ? 1 : 0;
            }
        }
        std::printf("  %-26s %8ld of %ld%s:", kinds[kind], changed,
                    static_cast<long>(count) * (kNoLabel + 1),
                    again > 0 ? " (twice: changed again)" : "");
        for (int label = 0; label <= kNoLabel; ++label) {
            if (byLabel[label] > 0) {
                std::printf(" %s %ld", label == kNoLabel ? "none" : kLabels[label].name,
                            byLabel[label]);
            }
        }
        std::printf("\n");
        // Random letters between spaces read as words by chance: measured, no target.
        t->random += kind < 2 ? changed : 0;
        t->again += again;
    }
}

// The rule's thresholds weighed: BodyCharset alone on each body's statistics.
void Sweep(const Data& data) {
    struct Case {
        BodyStats stats;
        int label;
        int source;
        int words;
        bool cyrillic;
        std::string body;
        std::string want;
    };
    std::vector<Case> cases;
    for (const Phrase& p : data.phrases) {
        if (!p.cyrillic) {
            continue;
        }
        for (const int source : SourcesOf(data.sets[p.set], true)) {
            if (!p.has[source]) {
                continue;
            }
            const std::string body = p.bytes[source] + "\r\n";
            for (int label = 0; label <= kNoLabel; ++label) {
                const BodyStats stats =
                    WeighBodyText(reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                                  LabelOf(label));
                cases.push_back({stats, label, source, p.words, true, body, p.cp1251 + "\r\n"});
            }
        }
    }
    std::printf("\nSweep: %zu bodies under each label; BodyCharset alone\n", cases.size());
    std::printf("%6s %6s %9s %6s %12s %12s %14s %14s %12s\n", "lead", "short", "evidence", "twin",
                "right >=3", "wrong >=3", "1251 changed", "right 1-2", "mac right");
    for (const int lead : {0, 16, 32, 48, 64}) {
        for (const int shortLead : {48, 96, 128}) {
            for (const int evidence : {0, 64, 128, 192}) {
                for (const int twin : {-32, 0, 16, 32, 48, 64, 96}) {
                    BodyRule rule = kBodyRule;
                    rule.lead = lead;
                    rule.shortLead = shortLead;
                    rule.evidence = evidence;
                    rule.twinLead = twin;
                    long tried = 0;
                    long right = 0;
                    long wrong = 0;
                    long changed1251 = 0;
                    long shortTried = 0;
                    long shortRight = 0;
                    long macTried = 0;
                    long macRight = 0;
                    for (const Case& c : cases) {
                        const Charset* charset = BodyCharset(LabelOf(c.label), c.stats, kOn, rule);
                        const std::string out =
                            charset != nullptr ? Translated(c.body, *charset) : c.body;
                        if (c.source == kIn1251) {
                            changed1251 += out != c.body ? 1 : 0;
                        }
                        if (c.source == kInMac) {
                            if (c.label == 6 && c.words >= kTargetFromWords) {
                                ++macTried;
                                macRight += out == c.want ? 1 : 0;
                            }
                            continue;
                        }
                        if (c.words >= kTargetFromWords) {
                            ++tried;
                            right += out == c.want ? 1 : 0;
                            wrong += out != c.want && out != c.body ? 1 : 0;
                        } else {
                            ++shortTried;
                            shortRight += out == c.want ? 1 : 0;
                        }
                    }
                    const bool rule0 = lead == kBodyRule.lead && shortLead == kBodyRule.shortLead &&
                                       evidence == kBodyRule.evidence && twin == kBodyRule.twinLead;
                    std::printf("%6d %6d %9d %6d %11.3f%% %12ld %14ld %13.2f%% %11.2f%%%s\n", lead,
                                shortLead, evidence, twin, 100.0 * Share(right, tried), wrong,
                                changed1251, 100.0 * Share(shortRight, shortTried),
                                100.0 * Share(macRight, macTried), rule0 ? "   <- the rule" : "");
                }
            }
        }
    }
}

int IntArg(const char* arg, const char* name, int fallback) {
    const std::size_t n = std::strlen(name);
    return std::strncmp(arg, name, n) == 0 ? std::atoi(arg + n) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: body_bench PHRASES [--limit=N] [--random=N] [--check] [--sweep] "
                     "[--misses=N]\n");
        return 2;
    }
    int limit = 0;
    int random = 2000;
    int misses = 0;
    bool check = false;
    bool sweep = false;
    for (int i = 2; i < argc; ++i) {
        limit = IntArg(argv[i], "--limit=", limit);
        random = IntArg(argv[i], "--random=", random);
        misses = IntArg(argv[i], "--misses=", misses);
        check = check || std::strcmp(argv[i], "--check") == 0;
        sweep = sweep || std::strcmp(argv[i], "--sweep") == 0;
    }
    Data data;
    if (!Load(argv[1], limit, &data)) {
        return 2;
    }
    if (sweep) {
        Sweep(data);
        return 0;
    }
    const Results r = Measure(data, kBodyRule, misses);
    Targets t;
    PrintTable(data, r, &t);
    PrintLatin(data, r, &t);
    Random(random, &t);
    t.again += r.again;
    for (const std::string& m : r.misses) {
        std::printf("%s\n", m.c_str());
    }
    std::printf("\nTargets\n");
    const auto verdict = [check](bool met) { return met ? "met" : check ? "NOT MET" : "not met"; };
    std::printf(
        "  rows right >= %.1f%% from %d words, or at the floor Floor() gives its reason: %ld "
        "below  %s\n",
        100 * kTarget, kTargetFromWords, t.below, verdict(t.below == 0));
    std::printf("  Windows-1251 bodies of one or two words changed: %ld (any length: %ld)  %s\n",
                t.shortCp1251, t.cp1251Changed, verdict(t.shortCp1251 == 0));
    std::printf("  random bodies changed: %ld  %s\n", t.random, verdict(t.random == 0));
    std::printf("  Latin text read otherwise than its label reads it: %ld  %s\n", t.latinWrong,
                verdict(t.latinWrong == 0));
    std::printf("  Greek and Hebrew under labels not theirs, changed: %ld (measured, no target)\n",
                t.scriptsChanged);
    std::printf("  bodies a second translation changes: %ld  %s\n", t.again, verdict(t.again == 0));
    const bool met =
        t.below == 0 && t.shortCp1251 == 0 && t.random == 0 && t.latinWrong == 0 && t.again == 0;
    return check && !met ? 1 : 0;
}
