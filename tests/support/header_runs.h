// Header lines held in memory, handed to the message reading as a message file's own
// lines are (a HeaderBlock with no host block, so nothing is declared): one run each, in
// the order given, as the file reader hands over the runs of a long block.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "decode/header_block.h"

struct HeaderRuns {
    std::vector<std::string> runs;  // none empty: an empty run ends the block
    std::size_t next = 0;
};

inline HeaderRun NextHeaderRun(void* source) {
    auto& r = *static_cast<HeaderRuns*>(source);
    if (r.next == r.runs.size()) {
        return {nullptr, 0};
    }
    const std::string& run = r.runs[r.next++];
    return {run.data(), run.size()};
}

// The block of `runs`, read from its first run; `runs` outlives the block's use.
inline HeaderBlock FileLinesBlock(HeaderRuns& runs) {
    runs.next = 0;
    return {nullptr, NextHeaderRun, &runs};
}
