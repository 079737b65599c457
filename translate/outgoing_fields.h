// The header fields of a message being sent, as the outgoing labels make them: raw 8-bit
// text in an unstructured field, a display name or a comment becomes encoded words; an
// encoded word labelled Latin whose bytes are Windows-1251 Cyrillic is relabelled; a raw
// 8-bit attachment name becomes RFC 2231's form (filename) or encoded words in quotes
// (name); a text part's Latin or missing charset becomes windows-1251. Every field is
// read up to three times with one function: to weigh its texts, to ask whether it
// changes, and to write it.
#pragma once

#include <cstddef>

#include "decode/header_encoders.h"
#include "decode/mime_fields.h"
#include "decode/text_script.h"

enum class FieldKind : unsigned char {
    Unstructured,  // Subject, Comments, Content-Description, X-... and every unknown field
    Addresses,     // From, To, Cc and the other fields of mailboxes
    ContentType,
    ContentDisposition,
    Structured,  // Date, Message-ID, Received and the like: left as they are
};

FieldKind KindOfField(TextRange name);

// What a header block's writer follows, settled once its texts and content are weighed.
struct FieldLabels {
    // The script of the block's header texts: the charset of the words that raw text
    // becomes, and whether Latin-labelled words are relabelled (Cyrillic).
    TextScript text;
    // The charset the Content-Type's label becomes (or is added as), or null: it stays.
    const char* contentCharset;
};

// One pass over a field. Weighing: `evidence` set, the others null. Asking: `labels` set,
// `changes` tells. Writing: `labels` and `sink` set; the whole field is written, its
// line ends as CR LF.
struct FieldPass {
    TextEvidence* evidence;
    const FieldLabels* labels;
    HeaderSink* sink;
    bool changes;
};

void PassField(const HeaderField& field, FieldKind kind, FieldPass& pass);

// The labels the mail client gives whatever it writes: text so labelled may be anything.
bool IsClientLatinLabel(TextRange charset);

// The label 8-bit text of `script` is written with.
const char* CharsetFor(TextScript script);

// Copies header text with every bare line feed made CR LF (the byte before `p`, if
// after `low`, is read to tell).
void PutNormalized(HeaderSink& sink, const char* low, const char* p, const char* end);
