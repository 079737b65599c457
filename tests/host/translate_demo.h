// The translators on the sample messages, printed for a person: per message the
// result, the status, the subject box's text and the output header block, in UTF-8.
#pragma once

#include <string>

#include "tests/host/harness.h"

// Runs translator 1 on every samples/*.msg (translator 2 on those named *outgoing*)
// with an initialised plug-in; returns the number of messages whose result was not
// the expected one (0 for translator 2, 0 or 2 for translator 1).
int RunTranslatorDemo(const Plugin& plugin, const std::string& samplesFolder);
