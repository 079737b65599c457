// The incoming translator's header pass over a message file whose both files are open.
#pragma once

#include "decode/message.h"
#include "decode/mime.h"
#include "translate/message_stream.h"

struct HeaderPassEnd {
    int changedLines;  // lines in which a word was decoded or raw text translated
    bool ended;        // the empty line that ends the header lines was read (and written)
};

// Decodes each header line of the input into the output by `context`, up to and with the
// empty line; `combine` (CombineMultiLines) joins folded lines. With `bodyFields`, each
// header line is gathered there too, for what it says of the body.
HeaderPassEnd PassHeaderBlock(MessageFiles& files, const DecodeContext& context, bool combine,
                              MimeFields* bodyFields);
