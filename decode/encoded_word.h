// The grammar of one encoded word, "=?charset?encoding?text?=" (RFC 2047, 2): its head
// read and its text decoded, the same for the scanner and for the pre-read that weighs a
// header block's words ahead of the pass. Inline: it is the scanner's word step.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/word_decoders.h"

// The writer's escape of the bytes a decoder made: called with each run of them that
// holds a '<', it rewrites the run in place (the destination has room for the scanner's
// own bound, DecodedSizeFor with escaping) and returns the run's new end.
using DecodedEscape = char* (*)(char* start, char* end);

// The head of an encoded word, "=?charset?encoding?".
struct EncodedWordHead {
    const char* name;  // the charset's name, as written
    std::size_t nameLength;
    WordDecoder decode;  // the encoding's decoder
    const char* text;    // the first character of the encoded text
};

namespace encoded_word {

// A charset or encoding name ends at its '?'; an ASCII control character (the
// terminating NUL included) ends the word before it.
inline bool EndsName(char c) {
    return c == '?' || IsAsciiControl(c);
}

// As NameLength, a character at a time: for the rare encoding name longer than its
// letter.
inline long ShortNameLength(const char* p) {
    const char* q = p;
    while (!EndsName(*q)) {
        ++q;
    }
    return *q == '?' ? q - p : -1;
}

// Characters before the next '?', or -1 when a control character or the end of
// the text (at `end`) comes first.
inline long NameLength(const char* p, const char* end) {
    const char* const q = byte_runs::FindNameStop(p, end);
    return *q == '?' ? q - p : -1;
}

[[gnu::always_inline]] inline WordDecoder MatchEncoding(const char* name, long length) {
    if (length != 1) {
        return nullptr;
    }
    const char letter = AsciiLower(name[0]);
    const auto* e =
        std::find_if(std::begin(EncodingTable), std::end(EncodingTable),
                     [letter](const EncodingEntry& x) { return AsciiLower(x.letter) == letter; });
    return e != std::end(EncodingTable) ? e->decode : nullptr;
}

}  // namespace encoded_word

// Reads the head at `word` (its "=?"; the text NUL-terminated, `end` at the NUL); false
// when it is none: no name ended by '?', or no known encoding.
[[gnu::always_inline]] inline bool ReadEncodedWordHead(const char* word, const char* end,
                                                       EncodedWordHead* head) {
    const char* name = word + 2;
    const long k = encoded_word::NameLength(name, end);
    if (k < 0) {
        return false;
    }
    const char* encoding = name + k + 1;
    // Nearly always one letter and its '?': that needs no scan.
    const bool letter = !encoded_word::EndsName(encoding[0]) && encoding[1] == '?';
    const long l = letter ? 1 : encoded_word::ShortNameLength(encoding);
    if (l < 0) {
        return false;
    }
    *head = {name, static_cast<std::size_t>(k), encoded_word::MatchEncoding(encoding, l),
             encoding + l + 1};
    return head->decode != nullptr;
}

// Decodes the encoded text at `text` into `out`; a Q word's literal '<' is copied as it
// stands between the runs the decoder makes, and each run that holds a decoded '<' goes
// through `escape` (null: none). Decoded bytes go through `table` unless it is null.
// False when the word cannot be decoded.
[[gnu::always_inline]] inline bool DecodeWordText(DecodedEscape escape, WordDecoder decode,
                                                  const char* text, const char* textEnd, char* out,
                                                  const unsigned char* table, WordEnd* e) {
    for (;;) {
        e->textEnd = textEnd;
        // A direct call for B, the commonest: no indirect jump to mispredict.
        const bool decoded =
            decode == DecodeB ? DecodeB(text, out, table, e) : decode(text, out, table, e);
        if (!decoded) {
            return false;
        }
        if (e->decodedLessThan && escape != nullptr) {
            e->out = escape(out, e->out);
        }
        if (!e->atLiteralLessThan) {
            return true;
        }
        *e->out = '<';
        out = e->out + 1;
        text = e->in + 1;
    }
}
