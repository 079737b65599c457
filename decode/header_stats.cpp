#include "decode/header_stats.h"

#include <algorithm>
#include <cstring>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/encoded_word.h"
#include "decode/label_reading.h"

namespace {

// A header line is weighed in pieces of at most 1023 characters, as the pass reads it.
constexpr std::size_t kPieceSize = 1024;
// Adjacent words' decoded text, weighed as one text once it ends.
constexpr std::size_t kRunSize = 4096;

struct PendingRun {
    const Charset* label;  // null: no run
    std::size_t length;
    bool joinable;  // nothing but blanks and line ends since the run's last word
    unsigned char bytes[kRunSize];
};

// One gathering: the statistics, and the switches that say what goes into them.
struct Gathering {
    HeaderStats& stats;
    const DecoderSwitches& on;
};

LabelEvidence* EvidenceFor(const Gathering& g, const Charset* label) {
    HeaderStats& stats = g.stats;
    LabelEvidence* const end = stats.labels + stats.labelCount;
    LabelEvidence* found = std::find_if(
        stats.labels, end, [label](const LabelEvidence& e) { return e.label == label; });
    if (found != end) {
        return found;
    }
    if (stats.labelCount == kMaxLabels) {
        return nullptr;
    }
    *found = {label, {}, {}, WordsLatinReading(label, g.on) != nullptr};
    ++stats.labelCount;
    return found;
}

// Weighs the single-byte readings of the kept runs into `stats`.
void AddKeptRuns(const HeaderStats& header, RawTextStats& stats) {
    std::uint32_t weighed = 0;
    for (std::size_t at = 0; at < header.keptLength;) {
        const std::size_t length = header.keptRuns[at] | std::size_t{header.keptRuns[at + 1]} << 8;
        AddSingleByteText(stats, &weighed, header.keptRuns + at + 2, length);
        at += 2 + length;
    }
}

// Keeps the run, weighing its UTF-8 reading only, when it is of the label whose runs are
// kept and there is room: true when it did.
bool Keep(HeaderStats& stats, LabelEvidence& evidence, const PendingRun& run) {
    const auto index = static_cast<std::uint8_t>(&evidence - stats.labels + 1);
    if (run.label->kind != CharsetKind::Utf8 || stats.keptFull ||
        (stats.kept != 0 && stats.kept != index)) {
        return false;
    }
    stats.kept = index;
    if (stats.keptLength + 2 + run.length > kKeptRunBytes) {
        // From here on every reading is weighed as the words come.
        AddKeptRuns(stats, evidence.stats);
        stats.keptFull = true;
        return false;
    }
    unsigned char* at = stats.keptRuns + stats.keptLength;
    at[0] = static_cast<unsigned char>(run.length & 0xFF);
    at[1] = static_cast<unsigned char>(run.length >> 8);
    std::memcpy(at + 2, run.bytes, run.length);
    stats.keptLength += 2 + run.length;
    AddUtf8Text(evidence.stats, run.bytes, run.length);
    return true;
}

void Flush(const Gathering& g, PendingRun& run) {
    if (run.label != nullptr && run.length > 0) {
        LabelEvidence* evidence = EvidenceFor(g, run.label);
        if (evidence != nullptr && !Keep(g.stats, *evidence, run)) {
            AddRawText(evidence->stats, run.bytes, run.length);
            if (evidence->weighsLatin) {
                AddLatinText(evidence->latin, *WordsLatinReading(run.label, g.on), run.bytes,
                             run.length);
            }
        }
    }
    run.label = nullptr;
    run.length = 0;
}

void Append(const Gathering& g, PendingRun& run, const Charset* label, const char* bytes,
            std::size_t length) {
    if (run.label != label || !run.joinable || run.length + length > kRunSize) {
        Flush(g, run);
        run.label = label;
    }
    std::memcpy(run.bytes + run.length, bytes, length);
    run.length += length;
}

// The label a word names, when the words of its label are weighed.
const Charset* WeighedLabel(const DecoderSwitches& on, const EncodedWordHead& head) {
    const Charset* row = FindLabel(head.name, head.nameLength, on);
    return WeighsLabel(row, on) ? row : nullptr;
}

bool OnlyBlanksAndLineEnds(const char* p, const char* end) {
    return std::all_of(p, end, [](char c) { return IsAsciiBlank(c) || c == '\r' || c == '\n'; });
}

// The words of one piece, NUL-terminated at piece[length].
void WeighWords(const Gathering& g, PendingRun& run, const char* piece, std::size_t length) {
    char decoded[kPieceSize];
    const char* p = piece;
    const char* const end = piece + length;
    for (;;) {
        const char* const at = byte_runs::FindWordStart(p, end);
        if (at == end) {
            run.joinable = run.joinable && OnlyBlanksAndLineEnds(p, end);
            return;
        }
        run.joinable = run.joinable && OnlyBlanksAndLineEnds(p, at);
        EncodedWordHead head{};
        WordEnd e{};
        const Charset* label = nullptr;
        if (ReadEncodedWordHead(at, end, &head) && (label = WeighedLabel(g.on, head)) != nullptr &&
            DecodeWordText(nullptr, head.decode, head.text, nullptr, decoded, nullptr, &e)) {
            Append(g, run, label, decoded, static_cast<std::size_t>(e.out - decoded));
            run.joinable = true;
            p = std::max(e.in, at + 2);
        } else {
            // Not a word of a weighed label: text between words.
            run.joinable = false;
            p = at + 2;
        }
    }
}

void WeighLabels(const Gathering& g, const char* text, std::size_t length) {
    HeaderStats& stats = g.stats;
    PendingRun run{};
    char piece[kPieceSize];
    const char* line = text;
    const char* const end = text + length;
    while (line < end && stats.wordBytes < kWordEvidenceBytes) {
        const char* const lf = byte_runs::FindByte(line, end, '\n');
        const char* const lineEnd = lf != end ? lf + 1 : end;
        // Only a continuation line (one that starts with a blank) folds a word onto the
        // last line's.
        run.joinable = run.joinable && IsAsciiBlank(*line);
        if (byte_runs::FindWordStart(line, lineEnd) == lineEnd) {
            // No word: the line matters only as what stands between two words.
            run.joinable = run.joinable && OnlyBlanksAndLineEnds(line, lineEnd);
            stats.wordBytes += static_cast<std::size_t>(lineEnd - line);
            line = lineEnd;
            continue;
        }
        for (const char* p = line; p < lineEnd;) {
            const auto n = std::min(static_cast<std::size_t>(lineEnd - p), kPieceSize - 1);
            std::memcpy(piece, p, n);
            piece[n] = '\0';
            WeighWords(g, run, piece, n);
            p += n;
        }
        stats.wordBytes += static_cast<std::size_t>(lineEnd - line);
        line = lineEnd;
    }
    Flush(g, run);
}

}  // namespace

HeaderStats GatherHeaderStats(const DecoderSwitches& on, const HeaderBlock& block) {
    HeaderStats stats;  // not cleared: see keptRuns
    const bool labels = RepairsLabels(on);
    if (!ReadsRawText(on) && !labels) {
        return stats;  // nothing asked: the block is not read at all
    }
    const Gathering g{stats, on};
    ForEachHeaderRun(block, [&g, labels](const char* text, std::size_t length) {
        AddRawText(g.stats.raw, reinterpret_cast<const unsigned char*>(text), length);
        if (labels) {
            WeighLabels(g, text, length);
        }
    });
    return stats;
}

const LabelEvidence* FindEvidence(const HeaderStats& stats, const Charset* label) {
    const LabelEvidence* const end = stats.labels + stats.labelCount;
    const LabelEvidence* found = std::find_if(
        stats.labels, end, [label](const LabelEvidence& e) { return e.label == label; });
    return found != end ? found : nullptr;
}

const RawTextStats* EvidenceOf(const HeaderStats& stats, const Charset* label) {
    const LabelEvidence* found = FindEvidence(stats, label);
    return found != nullptr ? &found->stats : nullptr;
}

RawTextStats WholeEvidence(const HeaderStats& stats, std::size_t i) {
    RawTextStats whole = stats.labels[i].stats;
    if (stats.kept == i + 1 && !stats.keptFull) {
        AddKeptRuns(stats, whole);
    }
    return whole;
}
