// What one translation reads of the option table: read once, at the export that runs it
// (ems_translate_file), and handed down as plain values. Nothing below the entry reads
// the table.
#pragma once

#include "decode/message.h"

// The subject update's: CopyToSubjectWindow, CopyPlainToSubjectWindow.
struct SubjectSwitches {
    bool copy;
    bool copyPlain;
};

struct IncomingSwitches {
    DecoderSwitches headers;  // the header block and the subject
    // The body's: TranslateBody (while Active) is its master, and UTF-8, labels and the
    // Latin charsets follow the same options as for the header block, whatever
    // TranslateHeaders says.
    DecoderSwitches body;
    bool combineMultiLines;  // CombineMultiLines, for the header pass
    SubjectSwitches subject;
};

struct OutgoingSwitches {
    bool labels;  // LabelOutgoingText, while Active
    bool stamp;   // AppendPluginVersion, while Active
};

IncomingSwitches IncomingSwitchesFromOptions();
OutgoingSwitches OutgoingSwitchesFromOptions();
