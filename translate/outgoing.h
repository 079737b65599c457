// The outgoing translator's passes over the header lines of a message being sent: the
// version stamp alone, and the labels (LabelOutgoingText) with the stamp. Both leave the
// input where the rest is copied byte for byte (FinishPass).
#pragma once

#include "translate/message_stream.h"

// Copies the header lines and writes the stamp before the empty line that ends them.
void StampHeaderLines(MessageFiles& files);

// Copies the header block with its labels told truly (translate/outgoing_fields.h), and
// the body: the header block of each part of a multipart body the same way, everything
// else byte for byte. Writes the stamp too when `stamp` is set. A header block too long
// to read ahead gets the stamp alone.
void LabelOutgoingText(MessageFiles& files, bool stamp);
