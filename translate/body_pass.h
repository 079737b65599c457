// The body pass of the incoming translator: after the header lines, the body streams
// through the pass's two blocks and each text of it comes out in Windows-1251 (the body
// of a message that is one text, each unencoded text part of a multipart one), by the
// charset BodyCharset gives its first stretch; boundaries, part headers, encoded and
// other parts are copied byte for byte. Nothing is allocated: the structure is read
// into fixed room, to a fixed depth.
#pragma once

#include <cstddef>

#include "decode/body_charset.h"
#include "decode/mime.h"
#include "translate/message_stream.h"

// Multipart bodies inside multipart bodies are read to this depth; the parts of deeper
// ones are copied as they are.
inline constexpr int kMimeDepth = 8;

// Translates the body, from the input's read position (just after the empty line that
// ends the header lines) on, into the output, as `message` (what the message's header
// block says) and `on` (TranslateBody and the rules of the header block) ask. Stops at
// the end of the input, or at a read or write error (the caller's FinishPass copies
// what is left, and reports an error). Returns whether a byte of the body changed.
bool PassBody(MessageInput& in, MessageOutput& out, const MimeHeader& message,
              const DecoderSwitches& on);
