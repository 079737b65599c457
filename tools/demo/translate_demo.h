// The translators on a folder of messages, printed for a person in UTF-8: per message
// its header lines as the mail client shows them without the plug-in, then with it,
// then the subject box, then the first lines of its body without and with it.
#pragma once

#include <string>

#include "tests/support/harness.h"

// Runs translator 1 on every *.msg and *.eml file of the folder (translator 2 on those
// whose name holds "outgoing") with an initialised plug-in. `verbose` adds each call's
// result code and status. With a `sent` folder, each outgoing message goes there as the
// mail client wrote it (NAME) and as it is sent (NAME.sent), for a recipient's view.
// Returns the number of messages whose result was not the expected one (0 for
// translator 2, 0 or 2 for translator 1), or 1 for an empty folder.
int RunTranslatorDemo(const Plugin& plugin, const std::string& folder, bool verbose,
                      const std::string& sent = std::string());
