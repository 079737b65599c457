// Decoding switches the engine's tests share: the plug-in's defaults, and a Content-Type's
// charset looked up as the old flags said.
#pragma once

#include "decode/switches.h"

// The switches under which a Content-Type's charset is looked up as the old flags said:
// utf-8 known or not, the registry's labels counting or not.
constexpr DecoderSwitches DeclaringSwitches(bool utf8, bool labels = false) {
    return {.ignoreCharset = false, .translate = true, .utf8 = utf8, .repairLabels = labels};
}

// The plug-in's defaults.
constexpr DecoderSwitches kDefaults{.ignoreCharset = true,
                                    .translate = true,
                                    .utf8 = true,
                                    .raw = true,
                                    .repairLabels = true,
                                    .latin = true};
