// Undoing a body's transfer encoding, only to look at its text: what script a text part
// is in is a question about its bytes, not about how they travel. Nothing decoded here
// is written anywhere.
#pragma once

#include <cstddef>

#include "decode/mime_fields.h"

// Where undone text goes, a run at a time: a line of quoted-printable, a chunk of Base64,
// or the whole text when it is not encoded.
struct TextRuns {
    void (*take)(void* to, const char* bytes, std::size_t length);
    void* to;
};

// Hands `runs` the text of [p, end) with its transfer encoding undone.
void UndoTransferEncoding(TransferEncoding encoding, const char* p, const char* end,
                          const TextRuns& runs);

// Hands `runs` the bytes an encoded word's text stands for.
void UndoEncodedText(const EncodedWord& word, const TextRuns& runs);
