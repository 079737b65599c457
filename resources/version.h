// The plug-in's version, in the one place the version resource, the descriptor text
// and the outgoing stamp take it from. The release script reads LSP_VERSION_TEXT too.
#pragma once

#define LSP_VERSION_MAJOR 2
#define LSP_VERSION_MINOR 3
#define LSP_VERSION_PATCH 0
#define LSP_VERSION_TEXT "2.03.00"

#define LSP_NAME "Larkspindle"
