// What a message's header block says of its charsets, gathered ahead of the pass: the
// statistics of its raw 8-bit text, and of the decoded text of the words of each label
// (one message is one writer's mailer: its words of one label are weighed together).
// ReadMessage (message.h) gathers them and turns them into the message's answers; nothing
// here is asked later.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/charsets.h"
#include "decode/header_block.h"
#include "decode/latin_text.h"
#include "decode/raw_charset.h"
#include "decode/switches.h"

// The words of one label: the registry row the label names ("UNKNOWN" too), and the
// statistics of their decoded text, adjacent words (RFC 2047, 6.2) as one text.
// A label of a Latin script has its words' reading in its own charset weighed by the
// Latin letter model too ("UNKNOWN" in windows-1252's, the Latin charset mailers declare).
struct LabelEvidence {
    const Charset* label;
    RawTextStats stats;
    LatinTextStats latin;
    bool weighsLatin;
};

// The labels weighed, at most: every row with a Cyrillic reading, "UNKNOWN" included, and
// the labels of a Latin script. A label beyond them keeps its word.
inline constexpr std::size_t kMaxLabels = 8;

// Words are looked for in the first this many bytes of a header block, where every
// real one has its fields: past them a label keeps what the words before said.
inline constexpr std::size_t kWordEvidenceBytes = std::size_t{256} * 1024;

// The runs of the first utf-8 label's words are kept, each after its length in two bytes,
// while this many bytes hold them: only when its UTF-8 reading is no plausible text are
// their single-byte readings weighed (WholeEvidence).
inline constexpr std::size_t kKeptRunBytes = 8192;

struct HeaderStats {
    RawTextStats raw{};  // all text of the block, the words' ASCII included
    LabelEvidence labels[kMaxLabels]{};
    std::uint8_t labelCount = 0;
    std::size_t wordBytes = 0;  // of the block looked at for words so far
    // The evidence whose runs are kept (its index + 1; 0: none yet), and whether they
    // outgrew the room (then its single-byte readings are weighed, from then on too).
    std::uint8_t kept = 0;
    bool keptFull = false;
    std::size_t keptLength = 0;
    // Only the first keptLength bytes are ever read: left unset, not cleared, for each
    // message.
    unsigned char keptRuns[kKeptRunBytes];
};

// What the switches ask of a header block, gathered over every run of it: its raw text
// while raw text is read or labels are repaired, and while labels are repaired the words
// of each label the second opinion weighs (WeighsLabel). A word folded across two runs
// counts as two.
HeaderStats GatherHeaderStats(const DecoderSwitches& on, const HeaderBlock& block);

// The evidence of `label`, or null when none of its words was weighed. A utf-8 label's
// may lack its single-byte readings: WholeEvidence has them.
const RawTextStats* EvidenceOf(const HeaderStats& stats, const Charset* label);
const LabelEvidence* FindEvidence(const HeaderStats& stats, const Charset* label);

// The statistics of stats.labels[i], every reading weighed.
RawTextStats WholeEvidence(const HeaderStats& stats, std::size_t i);
