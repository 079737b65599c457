/*
 * Turns the option table into plain switch values, one set for incoming mail and one for outgoing.
 * Each call reads the options again, so a set already built does not follow later changes.
 */
#include "translate/switches.h"

#include "settings/options.h"

IncomingSwitches IncomingSwitchesFromOptions() {
    IncomingSwitches on{};
    on.headers = {.ignoreCharset = OptionOn(kIgnoreCharSet),
                  .translate = OptionOn(kTranslateHeaders),
                  .utf8 = OptionOn(kTranslateUtf8),
                  .raw = OptionOn(kTranslateRawHeaders),
                  .repairLabels = OptionOn(kRepairCharsetLabels),
                  .latin = OptionOn(kTranslateLatin)};
    // `ignoreCharset` and `raw` are fixed at false here, so those two options reach the header
    // switches only.
    on.body = {.ignoreCharset = false,
               .translate = OptionOn(kActive) && OptionOn(kTranslateBody),
               .utf8 = OptionOn(kTranslateUtf8),
               .raw = false,
               .repairLabels = OptionOn(kRepairCharsetLabels),
               .latin = OptionOn(kTranslateLatin)};
    on.combineMultiLines = OptionOn(kCombineMultiLines);
    on.subject = {.copy = OptionOn(kCopyToSubjectWindow),
                  .copyPlain = OptionOn(kCopyPlainToSubjectWindow)};
    return on;
}

OutgoingSwitches OutgoingSwitchesFromOptions() {
    return {.labels = OptionOn(kActive) && OptionOn(kLabelOutgoingText),
            .stamp = OptionOn(kActive) && OptionOn(kAppendPluginVersion)};
}
